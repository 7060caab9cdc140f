# Runs the benchmark, BENCH, with the space-separated ARGS; passes when it succeeds and its output
# matches the regular expression EXPECT and, if given, not REFUSE.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${BENCH}" ${args} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sort_bench ${ARGS} ended with ${result}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "sort_bench ${ARGS} printed nothing matching ${EXPECT}")
endif()
if(DEFINED REFUSE AND output MATCHES "${REFUSE}")
  message(FATAL_ERROR "sort_bench ${ARGS} printed ${CMAKE_MATCH_0}")
endif()
