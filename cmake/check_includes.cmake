# Checks every `#include "<folder>/..."` line of src/ against the folders that CMakeLists.txt lets
# each folder use (LUMETRA_DEPS_<folder>): an include the link graph does not allow fails, even
# when it names a header only and links nothing.
#   cmake -DSOURCE_DIR=<root> -DDEPS_FILE=<module_deps.cmake> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
include(${DEPS_FILE})
set(faults "")
foreach(module IN LISTS LUMETRA_MODULES)
  set(allowed ${module} ${LUMETRA_DEPS_${module}})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${module}/*.h ${SOURCE_DIR}/src/${module}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"/]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST LUMETRA_MODULES)
        continue()  # a generated header or a system path, not a folder of src/
      endif()
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(APPEND faults "${shown}: ${line} (${module}/ may use: ${LUMETRA_DEPS_${module}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes outside the allowed dependencies:\n${faults}")
endif()
