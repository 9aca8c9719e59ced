# Runs one fuzz target for a few seconds from its seeds, in a work folder of
# its own so that nothing it finds is written into the source tree.
#   cmake -DFUZZER=<program> -DSEEDS=<folder> -DWORK=<folder> [-DSECONDS=n] -P run_fuzzer.cmake
if(NOT SECONDS)
    set(SECONDS 4)
endif()
# A small quarantine keeps the address checker's memory to some 100 MB.
set(ENV{ASAN_OPTIONS} "quarantine_size_mb=16")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
# The fuzzers carry the address checker: run them as the sanitizer build's
# tests are run (see fixedlayout.sh).
execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../../fixedlayout.sh ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=1024 -timeout=10
        -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${SEEDS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
