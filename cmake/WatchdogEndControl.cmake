# Run as a script (cmake -P) by the WatchdogEndControl test: a test program
# whose tests pass but which then does not end must fail its run, with the
# watchdog's report of where its threads stand; the same program that ends
# must pass, and so must one that a thread stuck in its own end (holding the
# runtime's lock of its keys) would keep from ending. The probe's hang is
# planted by its environment.
# -DRUN=<scripts/wine-test.sh> -DPROBE=<endhangprobe.exe>
function(run_probe plant out_var rc_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TW_PLANT_END_HANG=${plant} TW_TEST_END_WATCHDOG=5
                          ${RUN} ${PROBE} --gtest_color=no
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 240)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()

set(problems "")
run_probe(1 hung hung_rc)
message(STATUS "With the hang planted (exit ${hung_rc}):\n${hung}")
if(NOT hung_rc MATCHES "^[0-9]+$")
  string(APPEND problems "the run with the hang did not end by itself: ${hung_rc}\n")
elseif(hung_rc EQUAL 0)
  string(APPEND problems "the run with the hang passed\n")
endif()
if(NOT hung MATCHES "\\[  PASSED  \\] 1 test")
  string(APPEND problems "the probe's test did not pass in the run with the hang\n")
endif()
if(NOT hung MATCHES "WATCHDOG: the program has not ended 5 s after its tests \\(which ended with 0\\)")
  string(APPEND problems "the run with the hang does not say that the program did not end\n")
endif()
if(NOT hung MATCHES "thread [0-9]+ at ")
  string(APPEND problems "the run with the hang does not say where its threads stand\n")
endif()

# A run that must end by itself and pass, with the watchdog silent: what
# (the run's name in the messages) planted as plant.
function(expect_ended plant what)
  run_probe(${plant} out rc)
  message(STATUS "${what} (exit ${rc}):\n${out}")
  set(found "")
  if(NOT rc STREQUAL "0")
    string(APPEND found "the run ${what} failed: ${rc}\n")
  endif()
  if(NOT out MATCHES "\\[  PASSED  \\] 1 test")
    string(APPEND found "the probe's test did not pass in the run ${what}\n")
  endif()
  if(out MATCHES "WATCHDOG")
    string(APPEND found "the watchdog spoke in the run ${what}\n")
  endif()
  set(problems "${problems}${found}" PARENT_SCOPE)
endfunction()

expect_ended(0 "without the hang")
expect_ended(thread-end "with a thread stuck in its end")

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
message(STATUS "A hang after the tests fails its run with the threads' report; a program that ends passes")
