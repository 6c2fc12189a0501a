/*
 * Checks the overlay's loading text and the host's trace lines. The text cases pass ticks in
 * directly and need no clock; the Log case reads its line back through a debug capture.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/UHostTrace.h"
#include "app/ULoadingText.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(BuildLoadingText, DotsCycleAndSecondsAppearAfterEightSeconds) {
  // Four dots start the cycle again at none. Seconds are whole ones and show from 8,000 ms: 12999
  // - 5000 = 7999 shows nothing, 17999 - 5000 = 12999 shows 12.
  const struct {
    int32_t Dots;
    uint32_t Start;
    uint32_t Now;
    const char* Text;
  } cases[] = {
      {0, 5000, 5000, "Loading\r\nWait"},
      {1, 5000, 5350, "Loading.\r\nWait"},
      {2, 5000, 5700, "Loading..\r\nWait"},
      {3, 5000, 6050, "Loading...\r\nWait"},
      {4, 5000, 6400, "Loading\r\nWait"},
      {0, 5000, 12999, "Loading\r\nWait"},
      {0, 5000, 13000, "Loading\r\nWait (8s)"},
      {0, 5000, 17999, "Loading\r\nWait (12s)"},
      // The 32-bit tick count wraps while the overlay is shown.
      {0, 0xFFFFF000u, 0x00000F00u, "Loading\r\nWait"},          // 7936 ms
      {0, 0xFFFFF000u, 0x00002000u, "Loading\r\nWait (12s)"},    // 12288 ms
      // No start tick: no seconds, however late.
      {0, 0, 100000, "Loading\r\nWait"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildLoadingText("Loading", "Wait", c.Dots, c.Start, c.Now), c.Text) << c.Dots << " " << c.Now;
}

TEST(HostTrace, LineFormat) {
  // The last field is milliseconds, padded to three digits: 6 becomes "006".
  const Platform::TDateTimeParts time{2025, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(FormatTraceLine(time, "x"), "2025-01-02 03:04:05.006 | x");
  EXPECT_EQ(FormatTraceLine({2026, 12, 31, 23, 59, 59, 999}, "托盘"), "2026-12-31 23:59:59.999 | 托盘");
}

TEST(HostTrace, LogWritesOneLineToTheDebugChannel) {
  TestSupport::TDebugCapture capture;
  Log("hello");
  ASSERT_EQ(capture.Lines().size(), 1u);
  const std::string& line = capture.Lines()[0];
  // A timestamp of 23 characters, the separator of 3 and "hello" of 5; the time itself varies, so
  // only its punctuation is checked.
  ASSERT_EQ(line.size(), 23u + 3u + 5u);
  EXPECT_EQ(line.substr(23), " | hello");
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line[10], ' ');
  EXPECT_EQ(line[13], ':');
  EXPECT_EQ(line[19], '.');
}

}  // namespace
