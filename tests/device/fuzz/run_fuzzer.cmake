# Runs one fuzz target for a few seconds from its seeds, in a work folder of
# its own so that nothing it finds is written into the source tree.
#   cmake -DFUZZER=<program> -DSEEDS=<folder> -DWORK=<folder> [-DSECONDS=n] [-DTIMEOUT=s] -P run_fuzzer.cmake
if(NOT SECONDS)
    set(SECONDS 4)
endif()
if(NOT TIMEOUT)
    set(TIMEOUT 10)
endif()
# A small quarantine keeps the address checker's memory to some 100 MB.
set(ENV{ASAN_OPTIONS} "quarantine_size_mb=16")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1:print_stacktrace=1")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
# The fuzzers carry the address checker: run them as the sanitizer build's
# tests are run (see fixedlayout.sh).
# The run is judged by what it printed as well as by its exit status: a
# fuzzer built without stopping at the first report would end with 0.
execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../../fixedlayout.sh ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=1024 -timeout=${TIMEOUT}
        -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE output
    ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
if(output MATCHES "runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: libFuzzer")
    message(FATAL_ERROR "${FUZZER} reported \"${CMAKE_MATCH_0}\" though it ended with 0")
endif()
