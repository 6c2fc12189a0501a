// A real tracer: a child process asks to be traced by its parent and then runs the
// check on itself. And a process that cannot read its own status counts as watched.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "auth/UAntiDebug.h"
#include "platform/DebuggerCheck.h"

namespace {

TEST(TracerDetection, TracedProcessFailsTheEnvironmentCheck) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    _exit(IsEnvironmentSafe() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "tracing is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a traced process passed the check";
}

// A child without any file descriptor left to open cannot read /proc/self/status (this
// holds for root too); the check must answer "watched", not "unwatched".
TEST(TracerDetection, UnreadableStatusCountsAsWatched) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool before = Platform::IsDebuggerAttached();
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(3);
    _exit(before ? 2 : Platform::IsDebuggerAttached() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the child counted as watched while it could read its status";
  EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not give up its file descriptors";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a process that cannot read its status counted as unwatched";
}

}  // namespace
