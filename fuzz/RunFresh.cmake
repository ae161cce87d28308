# Runs PROGRAM with ARGS after emptying the directory WORK, which it receives as its first
# argument, so that each regression run starts from the committed seeds alone.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} ${WORK} ${ARGS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
