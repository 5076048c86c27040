# The hardening a Debian program is built with, for every target of ours in every build: stack
# protector, control-flow protection (x86) and, on ELF systems, position-independent executables,
# stack clash protection, full RELRO and immediate binding; fortified libc calls in optimised
# builds without sanitizers. Included before the first target, so that the libraries, programs,
# tests and fuzz targets are all compiled alike: they share one precompiled header, which clang
# refuses when a flag such as -fPIE differs.

add_compile_options(-fstack-protector-strong)
if(WIN32)
  # MinGW keeps the checking functions (__stack_chk_fail, __memcpy_chk, ...) in libssp, which the
  # compiler driver links only when it sees the option at link time.
  add_link_options(-fstack-protector-strong)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  add_compile_options(-fcf-protection)
endif()

# ELF only: the MinGW linker rejects -z, Windows relocates any image it loads (ASLR) and its
# runtime probes large stack frames already.
if(NOT WIN32)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(FATAL_ERROR "the C++ compiler cannot link position-independent executables")
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # None of our libraries is shared: the static ones are compiled as code for an executable
  # (-fPIE, not -fPIC), like the programs that reuse their precompiled header, and without the
  # symbol interposition that -fPIC assumes.
  set(CMAKE_CXX_COMPILE_OPTIONS_PIC ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  add_compile_options(-fstack-clash-protection)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# The checks need optimisation (glibc warns without it), and the sanitizers do their own.
if(NOT LUMETRACTL_SANITIZE AND NOT LUMETRACTL_FUZZ)
  set(lumetra_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options($<${lumetra_optimised}:-U_FORTIFY_SOURCE>
                      $<${lumetra_optimised}:-D_FORTIFY_SOURCE=3>)
endif()
