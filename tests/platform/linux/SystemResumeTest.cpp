// The wake-up watcher against a private bus with a fake logind.
#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>

#include "platform/SystemResume.h"
#include "tests/platform/linux/PrivateBus.h"

namespace {

// Iterates the default context without blocking, so the deadline is still noticed when no event
// arrives.
void RunMainLoopFor(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
}

TEST(SystemResumeWatcher, OnlyLogindsResumeSignalCounts) {
  TestSupport::TPrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  // The system bus connection is made once per process, so this is the only test here.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);

  int resumes = 0;
  Platform::TSystemResumeWatcher watcher([&] { ++resumes; });
  // Signals sent before the watcher has subscribed would be lost, so this waits up to about 500 ×
  // 10 ms = 5 s.
  for (int i = 0; i < 500 && !watcher.Listening(); ++i) RunMainLoopFor(10);
  ASSERT_TRUE(watcher.Listening());

  EXPECT_EQ(TestSupport::EmitPrepareForSleep(bus.Address(), true), "");
  // An absent callback cannot be waited for, so the loop runs a fixed 300 ms in which a wrong one
  // would show.
  RunMainLoopFor(300);
  EXPECT_EQ(resumes, 0) << "going to sleep is not a wake-up";

  EXPECT_EQ(TestSupport::EmitPrepareForSleep(bus.Address(), false, /*ownName=*/false), "");
  RunMainLoopFor(300);
  EXPECT_EQ(resumes, 0) << "a client that is not logind cannot fake a wake-up";

  // Each call uses its own connection, and both signals must be counted, which brings the total to
  // exactly 2.
  EXPECT_EQ(TestSupport::EmitPrepareForSleep(bus.Address(), false), "");
  EXPECT_EQ(TestSupport::EmitPrepareForSleep(bus.Address(), false), "");
  for (int i = 0; i < 300 && resumes < 2; ++i) RunMainLoopFor(10);
  EXPECT_EQ(resumes, 2);
}

TEST(SystemResumeWatcher, WatcherGoneBeforeTheBusAnswersIsHarmless) {
  { Platform::TSystemResumeWatcher watcher([] { FAIL() << "no callback after destruction"; }); }
  // Keeps dispatching after the watcher is destroyed, so that a late bus reply would be delivered
  // now.
  RunMainLoopFor(200);
}

}  // namespace
