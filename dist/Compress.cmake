# Writes OUTPUT (a .gz file) from the man page PROGRAM prints with --man, or from the file
# SOURCE, compressed the way Debian wants documentation (gzip -9 without a name or time
# stamp, so the same text gives the same bytes).
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
if(DEFINED PROGRAM)
  execute_process(COMMAND "${PROGRAM}" --man OUTPUT_FILE "${plain}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE "${plain}")
    message(FATAL_ERROR "${PROGRAM} --man failed: ${status}")
  endif()
else()
  configure_file("${SOURCE}" "${plain}" COPYONLY)
endif()
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${plain}: ${status}")
endif()
