# Runs PROGRAM with ARGS (one text, split as a shell would) and expects a status other than 0 and the
# pattern EXPECT in what it wrote to standard error.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGS} ended with status 0:\n${out}${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
    message(FATAL_ERROR "${PROGRAM} ${ARGS} (status ${rc}) did not say '${EXPECT}':\n${err}")
endif()
message(STATUS "status ${rc}: ${err}")
