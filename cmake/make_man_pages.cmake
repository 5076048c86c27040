# cmake -DDOCGEN=... -DOUT=dir -DSTAMP=file -P make_man_pages.cmake
# Writes the manual pages into OUT afresh, compressed as Debian wants them (gzip -9n: no name,
# no time stamp, so the same tree gives the same bytes).
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${DOCGEN}" man "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lumetractl-docgen man failed: ${status}")
endif()
find_program(GZIP gzip REQUIRED)
file(GLOB pages "${OUT}/*.1")
execute_process(COMMAND "${GZIP}" -9nf ${pages} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
file(TOUCH "${STAMP}")
