# Runs a Windows program under Wine and passes when it ends with exit code 0
# and its output matches PATTERN: a pass pattern alone would let a crash after
# the expected output pass.
#   cmake -DWINE_RUN=... -DWINE_STATE=... -DPROGRAM=... -DPATTERN=... -P run-and-match.cmake
execute_process(COMMAND ${WINE_RUN} ${WINE_STATE} ${PROGRAM}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${result}\n${errors}")
endif()
if(NOT output MATCHES "${PATTERN}")
    message(FATAL_ERROR "${PROGRAM}'s output does not match\n  ${PATTERN}")
endif()
