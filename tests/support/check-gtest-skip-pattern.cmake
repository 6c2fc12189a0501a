# ctest's skip pattern for whole GoogleTest programs (cmake/PellokinGTestSkip.cmake)
# against what a real GoogleTest program of this platform prints: runs with skips
# match; a clean run, a failure, and a failure beside skips do not.
#   cmake -DPROBE=pellokin_gtest_skip_probe [-DEMULATOR=wine64] -P check-gtest-skip-pattern.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/PellokinGTestSkip.cmake)

set(failures 0)
foreach(case "Probe.Passes|pass" "Probe.Skips|skip" "Probe.Passes:Probe.Skips:Probe.SkipsToo|skip"
             "Probe.Skips:Probe.DISABLED_NeverRuns|skip" "Probe.Fails|fail" "Probe.*|fail"
             "Probe.Skips:Probe.Fails:Probe.SkipsToo|fail")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 filter)
  list(GET case 1 expected)
  execute_process(COMMAND ${EMULATOR} ${PROBE} --gtest_filter=${filter}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(output MATCHES "${PELLOKIN_GTEST_SKIPPED}")
    set(seen skip)
  elseif(status EQUAL 0)
    set(seen pass)
  else()
    set(seen fail)
  endif()
  if(seen STREQUAL expected)
    message(STATUS "${filter}: ${seen}")
  else()
    message(SEND_ERROR "${filter}: ${seen}, expected ${expected} (exit status ${status}); the output:\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} runs reported wrongly")
endif()
