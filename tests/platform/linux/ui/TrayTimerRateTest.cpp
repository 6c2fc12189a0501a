// The page of the real program keeps its timers and its bridge replies while the window
// is hidden in the tray: a 200 ms interval, a chained 200 ms timeout and a chain of
// bridge requests tick as often hidden as shown (at least 90 %). A measurement, not a
// unit test: ctest runs each phase for 20 s (and allows 75 %); a full run takes the
// seconds to stay hidden from PELLOKIN_TIMER_SECONDS (600 or more) and prints the rates.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/VirtualOrigin.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TrayIcon.h"
#include "tests/e2e/E2EHarness.h"
#include "tests/platform/linux/ui/TrayTestSupport.h"

namespace {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;
using TestSupport::TrayOf;

const char* GivenSeconds() { return std::getenv("PELLOKIN_TIMER_SECONDS"); }

int HiddenSeconds() {
  const int seconds = GivenSeconds() ? std::atoi(GivenSeconds()) : 0;
  return seconds > 0 ? seconds : 20;
}

// The page's counters; the page's own clock times them.
constexpr const char* kCounters =
    "(function () {"
    "  const rate = { interval: 0, timeout: 0, replies: 0 };"
    "  window.__rate = rate;"
    "  setInterval(() => { rate.interval++; }, 200);"
    "  (function chain() { setTimeout(() => { rate.timeout++; chain(); }, 200); })();"
    "  const host = window.chrome.webview;"
    "  let asked = 0;"
    "  host.addEventListener('message', (event) => {"
    "    const reply = JSON.parse(event.data);"
    "    if (!String(reply.requestId || '').startsWith('rate-')) return;"
    "    rate.replies++;"
    "    setTimeout(ask, 200);"
    "  });"
    "  function ask() {"
    "    host.postMessage({ type: 'alarm_photo_list', requestId: 'rate-' + (++asked), alarmId: 'RATE', deviceId: 'DEV' });"
    "  }"
    "  ask();"
    "  return 'counting';"
    "})()";

struct TSample {
  double Time = 0, Interval = 0, Timeout = 0, Replies = 0;
};

struct TRates {
  double Interval = 0, Timeout = 0, Replies = 0;
};

class TrayTimerRate : public ::testing::Test {
 protected:
  TSample Sample() {
    const std::string text = FWindow.Evaluate(
        "[performance.now(), __rate.interval, __rate.timeout, __rate.replies].join(' ')");
    TSample sample;
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &sample.Time, &sample.Interval, &sample.Timeout,
                    &sample.Replies) != 4)
      ADD_FAILURE() << "the page's counters read \"" << text << "\"";
    return sample;
  }
  TRates Measure(int seconds) {
    const TSample start = Sample();
    PumpFor(seconds * 1000);
    const TSample end = Sample();
    const double elapsed = (end.Time - start.Time) / 1000.0;
    if (elapsed <= 0) return {};
    return {(end.Interval - start.Interval) / elapsed, (end.Timeout - start.Timeout) / elapsed,
            (end.Replies - start.Replies) / elapsed};
  }
  E2E::TProgramWindow FWindow;
};

TEST_F(TrayTimerRate, TimersAndBridgeRepliesKeepTheirRateInTheTray) {
  TMainForm& form = FWindow.Form();
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }))
      << "the desktop's notification area did not take the icon";
  const std::string origin(Platform::kVirtualOrigin);
  ASSERT_TRUE(PumpUntil([&] {
    return FWindow.View() && FWindow.Evaluate("location.href").rfind(origin, 0) == 0 &&
           FWindow.Evaluate("document.readyState") == "complete";
  }, 60000));
  ASSERT_EQ(FWindow.Evaluate(kCounters), "counting");

  const int hidden = HiddenSeconds();
  const int shownSeconds = hidden < 60 ? hidden : 60;
  PumpFor(2000);
  const TRates shown = Measure(shownSeconds);

  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  ASSERT_TRUE(PumpUntil([&] { return FWindow.Evaluate("document.visibilityState") == "hidden"; }, 20000));
  const TRates inTray = Measure(hidden);

  std::printf("timer rates per second, shown %d s / hidden in the tray %d s:\n"
              "  setInterval 200 ms: %.2f / %.2f\n  chained setTimeout 200 ms: %.2f / %.2f\n"
              "  bridge round trips (200 ms apart): %.2f / %.2f\n",
              shownSeconds, hidden, shown.Interval, inTray.Interval, shown.Timeout, inTray.Timeout, shown.Replies,
              inTray.Replies);
  std::fflush(stdout);
  EXPECT_GT(shown.Interval, 3.0);
  // The short run on a loaded machine gets some slack; a long run holds the 90 %.
  const double least = GivenSeconds() ? 0.9 : 0.75;
  EXPECT_GE(inTray.Interval, least * shown.Interval);
  EXPECT_GE(inTray.Timeout, least * shown.Timeout);
  EXPECT_GE(inTray.Replies, least * shown.Replies);

  // And back: the page is shown again.
  ASSERT_TRUE(tray->OnDblClick);
  tray->OnDblClick(tray);
  EXPECT_TRUE(PumpUntil([&] { return FWindow.Evaluate("document.visibilityState") == "visible"; }, 20000));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Ui::Application->Initialize();
  return RUN_ALL_TESTS();
}
