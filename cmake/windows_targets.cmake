# What the Windows build makes besides the program and its unit tests (included from
# cmake/windows.cmake, before the program's target is declared):
#   trust-certificate.exe                       adds a certificate to the current user's Root
#                                               store (scripts/test-windows-tls, scripts/demo)
#   lumetractl-<version>-windows-x86_64.zip     `cpack` in build/windows: lumetractl.exe and
#                                               README.md in one folder

add_executable(trust-certificate ${CMAKE_SOURCE_DIR}/tools/trust_certificate_windows.cpp)
# lumetra_util is declared after this file: the name is resolved when the build is generated.
target_link_libraries(trust-certificate PRIVATE lumetra_util crypt32)

# The zip: no component, no installer; the folder it unpacks to is the one to put on PATH.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME lumetractl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumetra")
set(CPACK_PACKAGE_FILE_NAME lumetractl-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
# The program's target is declared after this file: installed once the whole tree is read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL install TARGETS lumetractl
               RUNTIME DESTINATION .)
include(CPack)
