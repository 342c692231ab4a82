# Runs LADDER with the list ARGS and fails unless it exits with EXPECT_CODE
# and its output (both streams) matches every regular expression of the
# list EXPECT_OUTPUT.
execute_process(COMMAND ${LADDER} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT code STREQUAL "${EXPECT_CODE}")
  message(FATAL_ERROR "zelkor-ladder exited with ${code}, expected ${EXPECT_CODE}")
endif()
foreach(pattern IN LISTS EXPECT_OUTPUT)
  if(NOT "${out}${err}" MATCHES "${pattern}")
    message(FATAL_ERROR "zelkor-ladder's output does not match '${pattern}'")
  endif()
endforeach()
