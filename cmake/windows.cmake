# The Windows build (cross-built with MinGW-w64, cmake/mingw-w64-x86_64.cmake; preset "windows"):
# one self-contained lumetractl.exe that needs only Windows' own DLLs.

if(NOT CMAKE_CROSSCOMPILING AND NOT MINGW)
  message(FATAL_ERROR "the Windows build is cross-built with MinGW-w64: cmake --preset windows")
endif()

# nlohmann/json is header-only: the build machine's copy, reached through a folder that holds it
# alone, so that no other header of the build machine can shadow the target's.
find_path(LUMETRA_NLOHMANN_HOST_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(LUMETRA_NLOHMANN_DIR ${CMAKE_BINARY_DIR}/nlohmann-only)
file(MAKE_DIRECTORY ${LUMETRA_NLOHMANN_DIR})
file(CREATE_LINK ${LUMETRA_NLOHMANN_HOST_DIR}/nlohmann ${LUMETRA_NLOHMANN_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${LUMETRA_NLOHMANN_DIR})

# Everything linked statically: the C and C++ runtimes and winpthread, no MinGW DLL beside the
# program.
add_link_options(-static)
# The stack of Linux's main thread (8 MiB) instead of Windows' 1 MiB: deeply nested JSON is
# written by recursion.
add_link_options(-Wl,--stack,8388608)
# The stack protector and the fortified calls of the hardened build (cmake/hardening.cmake) live in
# MinGW's libssp, which the compiler driver links only when it sees the flag at link time.
add_link_options(-fstack-protector-strong)
# Windows 10 and later: the console's escape sequences, and the newer APIs' declarations.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                        NOMINMAX)

# The crypto half for Windows is libgcrypt, linked statically.
find_library(LUMETRA_GCRYPT_LIBRARY NAMES libgcrypt.a REQUIRED)
find_library(LUMETRA_GPG_ERROR_LIBRARY NAMES libgpg-error.a REQUIRED)

# The Windows libraries each folder's Windows files use (LUMETRA_SYSTEM_LIBS_<folder>).
set(LUMETRA_SYSTEM_LIBS_util bcrypt shell32 ole32 advapi32)
set(LUMETRA_SYSTEM_LIBS_crypto ${LUMETRA_GCRYPT_LIBRARY} ${LUMETRA_GPG_ERROR_LIBRARY} ws2_32)
set(LUMETRA_SYSTEM_LIBS_platform winhttp ws2_32)

# GoogleTest from its sources (tests only).
set(LUMETRA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")

# Programs built here run under Wine, with a Wine prefix of this build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run
    ${CMAKE_BINARY_DIR}/wine-prefix)
include(cmake/windows_targets.cmake)  # the certificate tool of the tests and the zip package
