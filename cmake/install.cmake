# `cmake --install <build> --prefix P`: the program (and the simulator when the build has it),
# the manual pages and the completion scripts, each where its reader looks for it.

include(GNUInstallDirs)

install(TARGETS lumetractl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${LUMETRA_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        FILES_MATCHING PATTERN "*.1.gz")

install(FILES ${LUMETRA_COMPLETION_DIR}/lumetractl
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(FILES ${LUMETRA_COMPLETION_DIR}/_lumetractl
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions)
install(FILES ${LUMETRA_COMPLETION_DIR}/lumetractl.fish
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

# The simulator's target may be declared in a subdirectory added after this file: decide once
# the whole tree is read.
function(lumetra_install_simulator)
  if(TARGET lumetractl-sim)
    install(TARGETS lumetractl-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumetra_install_simulator)
