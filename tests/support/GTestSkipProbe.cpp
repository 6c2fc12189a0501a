// Tests with known outcomes, picked by filters in check-gtest-skip-pattern.cmake to see
// what GoogleTest prints for each; never run as a test of the project.
#include <gtest/gtest.h>

TEST(Probe, Passes) { SUCCEED(); }
TEST(Probe, Skips) { GTEST_SKIP() << "skipped on purpose"; }
TEST(Probe, SkipsToo) { GTEST_SKIP() << "skipped on purpose"; }
TEST(Probe, Fails) { ADD_FAILURE() << "failed on purpose"; }
TEST(Probe, DISABLED_NeverRuns) { ADD_FAILURE() << "a disabled test ran"; }
