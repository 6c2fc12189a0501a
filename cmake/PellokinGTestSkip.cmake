# GoogleTest programs that ctest runs whole (under Wine, or on a desktop of their own)
# report a test they skip as a skip of the whole ctest test, as gtest_discover_tests
# does for each test. The pattern is GoogleTest's closing list of skipped tests (its
# full printer; the brief one lists none) where no list of failed tests follows: ctest
# lets a skip outrank a failure, and a program that skips one test and fails another
# has failed. Lines may end in CR LF (Windows programs under Wine).
set(PELLOKIN_GTEST_SKIPPED
    "\\[  SKIPPED \\] [1-9][0-9]* tests?, listed below:[^\n]*\n(\\[  SKIPPED \\] [^\n]*\n)*([^[]|$)")

function(pellokin_gtest_program_tests)
  set_tests_properties(${ARGN} PROPERTIES SKIP_REGULAR_EXPRESSION "${PELLOKIN_GTEST_SKIPPED}")
endfunction()
