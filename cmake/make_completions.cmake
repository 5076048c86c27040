# cmake -DPROGRAM=... -DOUT=dir -DWORK=dir -P make_completions.cmake
# Asks the built program for its completion scripts. The run's configuration directory is a
# scratch directory of the build (the start-up hook may write there), never the user's.
file(MAKE_DIRECTORY "${WORK}" "${OUT}")
set(ENV{LUMETRACTL_PATH} "${WORK}/")
set(ENV{HOME} "${WORK}")
foreach(pair "bash=lumetractl" "zsh=_lumetractl" "fish=lumetractl.fish")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 shell)
  list(GET pair 1 file)
  execute_process(COMMAND "${PROGRAM}" completion ${shell} OUTPUT_FILE "${OUT}/${file}.new"
                  ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} completion ${shell} failed (${status}): ${errors}")
  endif()
  file(RENAME "${OUT}/${file}.new" "${OUT}/${file}")
endforeach()
