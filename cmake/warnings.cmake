# Warnings are on everywhere; they stop the build only when LUMETRACTL_WERROR is on (the presets
# turn it on; a packager's own build with another compiler is not stopped by a new warning).

option(LUMETRACTL_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
if(LUMETRACTL_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O2/-O3 reports impossible overlaps and sizes inside std::string concatenation
  # (a known false positive of that release); the warnings stay on with every other compiler.
  add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
endif()
