# Runs COMMAND (arguments separated by "|") and passes when it exits with EXPECTED_STATUS and its standard
# error matches PATTERN: a refusal must be a clear message and a non-zero status, not a crash.
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}\nstdout: ${output}\nstderr: ${errors}")
endif()
if(NOT errors MATCHES "${PATTERN}")
  message(FATAL_ERROR "standard error does not match \"${PATTERN}\":\n${errors}")
endif()
