// A real tracer: a child process asks to be traced by its parent and then runs the
// check on itself.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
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

}  // namespace
