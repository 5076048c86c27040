# `cmake --install <build> --prefix P`: the program (and the simulator when the build has it),
# the manual pages and the completion scripts, each where its reader looks for it. Two install
# components, one Debian package each (cmake/package.cmake): `client` (the program, its pages and
# completion scripts) and `sim` (the simulator).

include(GNUInstallDirs)

install(TARGETS lumetractl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)

install(DIRECTORY ${LUMETRA_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT client
        FILES_MATCHING PATTERN "*.1.gz")

install(FILES ${LUMETRA_COMPLETION_DIR}/lumetractl
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT client)
install(FILES ${LUMETRA_COMPLETION_DIR}/_lumetractl
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions COMPONENT client)
install(FILES ${LUMETRA_COMPLETION_DIR}/lumetractl.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d COMPONENT client)

# The simulator's target may be declared in a subdirectory added after this file: decide once
# the whole tree is read.
function(lumetra_install_simulator)
  if(TARGET lumetractl-sim)
    install(TARGETS lumetractl-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sim)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumetra_install_simulator)
