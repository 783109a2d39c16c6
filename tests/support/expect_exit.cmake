# Runs PROGRAM and fails unless it exits with EXPECTED_EXIT and its output matches EXPECTED_OUTPUT.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result STREQUAL EXPECTED_EXIT OR NOT output MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "expected exit ${EXPECTED_EXIT} and output matching '${EXPECTED_OUTPUT}', "
    "got exit ${result}:\n${output}")
endif()
