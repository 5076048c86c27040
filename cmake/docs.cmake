# The command reference and the completion scripts, made at build time from the program itself:
# - lumetractl-docgen (links the command tree) writes the manual pages into ${LUMETRA_MAN_DIR}
#   (gzip-compressed) and the Markdown reference checked in under docs/commands/;
# - `lumetractl completion <shell>` writes the completion scripts into ${LUMETRA_COMPLETION_DIR}.
# Target `update-docs` rewrites docs/commands/; a test fails while it is out of date.

include(GNUInstallDirs)

add_executable(lumetractl-docgen ${CMAKE_SOURCE_DIR}/tools/docgen.cpp)
target_precompile_headers(lumetractl-docgen REUSE_FROM lumetra_pch)
target_link_libraries(lumetractl-docgen PRIVATE lumetra_commands)

set(LUMETRA_MAN_DIR ${CMAKE_BINARY_DIR}/man/man1)
set(LUMETRA_COMPLETION_DIR ${CMAKE_BINARY_DIR}/completions)
set(LUMETRA_COMPLETION_FILES ${LUMETRA_COMPLETION_DIR}/lumetractl
    ${LUMETRA_COMPLETION_DIR}/_lumetractl ${LUMETRA_COMPLETION_DIR}/lumetractl.fish)

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/man/pages.stamp
  COMMAND ${CMAKE_COMMAND} -DDOCGEN=$<TARGET_FILE:lumetractl-docgen> -DOUT=${LUMETRA_MAN_DIR}
          -DSTAMP=${CMAKE_BINARY_DIR}/man/pages.stamp -P ${CMAKE_SOURCE_DIR}/cmake/make_man_pages.cmake
  DEPENDS lumetractl-docgen ${CMAKE_SOURCE_DIR}/cmake/make_man_pages.cmake
  COMMENT "Writing the manual pages")

add_custom_command(
  OUTPUT ${LUMETRA_COMPLETION_FILES}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:lumetractl> -DOUT=${LUMETRA_COMPLETION_DIR}
          -DWORK=${CMAKE_BINARY_DIR}/completions-home
          -P ${CMAKE_SOURCE_DIR}/cmake/make_completions.cmake
  DEPENDS lumetractl ${CMAKE_SOURCE_DIR}/cmake/make_completions.cmake
  COMMENT "Writing the shell completion scripts")

# A fuzzing build makes only its fuzz targets (the pages would need the program built for it).
if(LUMETRACTL_FUZZ)
  set(LUMETRA_DOCS_IN_ALL "")
else()
  set(LUMETRA_DOCS_IN_ALL ALL)
endif()
add_custom_target(lumetractl-docs ${LUMETRA_DOCS_IN_ALL}
                  DEPENDS ${CMAKE_BINARY_DIR}/man/pages.stamp ${LUMETRA_COMPLETION_FILES})

add_custom_target(update-docs
  COMMAND $<TARGET_FILE:lumetractl-docgen> markdown ${CMAKE_SOURCE_DIR}/docs/commands
  DEPENDS lumetractl-docgen
  COMMENT "Rewriting docs/commands/ from the command tree")

if(LUMETRACTL_BUILD_TESTS)
  add_test(NAME docs.markdown_reference_is_current
           COMMAND ${CMAKE_COMMAND} -DDOCGEN=$<TARGET_FILE:lumetractl-docgen>
                   -DCHECKED_IN=${CMAKE_SOURCE_DIR}/docs/commands
                   -DWORK=${CMAKE_BINARY_DIR}/docs-check
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_markdown.cmake)
  add_test(NAME docs.man_pages_render_without_warnings
           COMMAND ${CMAKE_COMMAND} -DDOCGEN=$<TARGET_FILE:lumetractl-docgen>
                   -DWORK=${CMAKE_BINARY_DIR}/man-check
                   -P ${CMAKE_SOURCE_DIR}/cmake/lint_man_pages.cmake)
endif()
