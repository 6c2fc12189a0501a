// Recovery when the browser's processes fail: the policy's table of reports and
// actions, and the main window carrying the actions out on the scripted backends
// (overlay, reload, new browser, ending a hung page, giving up and trying again).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/UMainForm.h"
#include "app/URecoveryPolicy.h"
#include "app/UUiTexts.h"
#include "platform/KnownFolders.h"
#include "platform/VirtualOrigin.h"
#include "tests/support/ScriptedUiBackend.h"
#include "tests/support/ScriptedWebViewBackend.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kOrigin(Platform::kVirtualOrigin);
const std::string kRequest = R"({"type":"image_save","requestId":"r1","imageData":""})";
const std::string kGaveUp = "WebView 恢复：60 秒内已失败 3 次，停止恢复，请用户重新启动程序。";
const std::string kHungReload = "WebView 恢复：页面持续无响应已达 30 秒，显示加载遮罩并重新加载入口页。";

constexpr auto kHang = TWVProcessFailedKind::RenderProcessUnresponsive;
constexpr auto kPageExit = TWVProcessFailedKind::RenderProcessExited;
constexpr auto kBrowserExit = TWVProcessFailedKind::BrowserProcessExited;

// One failure report as the browser would raise it, at a 32-bit tick in milliseconds.
struct TReport {
  TWVProcessFailedKind Kind;
  uint32_t Tick;
};

// Reports of one kind every `step` ms from `first` to `last`, both included; the tick
// count wraps at 32 bits.
std::vector<TReport> Every(TWVProcessFailedKind kind, uint64_t first, uint64_t last, uint32_t step) {
  std::vector<TReport> reports;
  // The loop counts in 64 bits so that a range may run past the wrap; only the stored tick is cut
  // to 32. From 0xFFFFC000 in steps of 5000 the fifth report, 20000 ms on, gets tick 3616. The
  // step must not be zero, or the loop would not end.
  for (uint64_t tick = first; tick <= last; tick += step) reports.push_back({kind, static_cast<uint32_t>(tick)});
  return reports;
}
std::vector<TReport> Join(std::initializer_list<std::vector<TReport>> parts) {
  // Keeps the parts in the order given; ticks are not sorted, so the caller lists them in time
  // order.
  std::vector<TReport> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
std::vector<std::string> Times(size_t count, const std::string& action) {
  return std::vector<std::string>(count, action);
}
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& second) {
  // The first list is taken by value and extended, so nested calls read as a timeline from left to
  // right.
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Runs a real main window on scripted controls and browsers, with the local application data
// redirected to a temporary folder. The scripted backends belong to the fixture and outlive each
// window a test opens, so browsers, loaders and message boxes add up over the cases of one test;
// checks therefore compare counts before and after, or clear the list first.
class MainFormRecoveryTest : public ::testing::Test {
 protected:
  // The override is global to the process. FData exists before this body runs and is destroyed
  // after the destructor's body, so the override does not point at a folder that is already gone.
  MainFormRecoveryTest() { Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, FData.Path()); }
  ~MainFormRecoveryTest() override {
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
  }

  size_t CountTraced(const std::string& message) const {
    const auto& lines = FCapture.Lines();
    // The first 26 characters are the timestamp (23) and " | " (3). The size test comes first
    // because substr throws when it starts past the end. The rest must equal the message in full,
    // not merely contain it.
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() > 26 && line.substr(26) == message;
    }));
  }
  std::string Text(const char* key) const { return TranslateUiText("en", key); }
  // The overlay is recognised by its panel: a live control of that kind means that it is up.
  bool OverlayShown() const { return !FUi->Live(TestSupport::TScriptedControl::TKind::Panel).empty(); }
  // The newest browser, which after a recovery is the replacement. There must be one already, so
  // ShowLoaded comes first.
  TestSupport::TScriptedBrowser& Browser() { return *FWeb->Browsers.back(); }

  // A shown window whose page has loaded and sent its first message.
  std::unique_ptr<TMainForm> ShowLoaded() {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    // Indexes are taken from the end because earlier cases of the same test leave their browsers
    // in the list.
    FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
    FWeb->PostFromPage(kRequest, kOrigin, FWeb->Browsers.size() - 1);
    return form;
  }

  // Plays one report and names what the host did about it: none, reload, recreate,
  // end (the page's process) or give up.
  std::string Play(const TReport& report) {
    FUi->Tick = report.Tick;
    // Everything is counted before the report is raised, since the action is known only by what
    // has changed afterwards.
    const size_t browsers = FWeb->Browsers.size();
    const size_t navigations = Browser().Navigations.size();
    const int ended = Browser().PageProcessesEnded;
    const size_t boxes = FUi->MessageBoxes.size();
    FWeb->RaiseProcessFailed(report.Kind, FWeb->Browsers.size() - 1);
    // Lets the timers run, because a new browser is made from a timer and not within the report
    // itself.
    FUi->AdvanceTime(50);
    FUi->Tick = report.Tick;  // the timers' time does not count towards the next report
    std::string action = "none";
    // A new browser is looked for first: once there is one, Browser() no longer means the browser
    // whose navigations and ended processes were counted above.
    if (FWeb->Browsers.size() > browsers) {
      // Completes the creation of the new browser; the page's answer below can only come from one
      // that exists.
      FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
      action = "recreate";
    } else if (Browser().Navigations.size() > navigations) {
      action = "reload";
    } else if (Browser().PageProcessesEnded > ended) {
      action = "end";
    }
    // A message box is the sign of giving up. If it came along with another action both are named,
    // so such a mixture fails the comparison instead of passing as the plain action.
    if (FUi->MessageBoxes.size() > boxes) action = action == "none" ? "give up" : action + "+give up";
    // The page that came back answers, and takes the overlay away.
    if (action == "reload" || action == "recreate") FWeb->PostFromPage(kRequest, kOrigin, FWeb->Browsers.size() - 1);
    return action;
  }

  TestSupport::TTempFolder FData;
  TestSupport::TScriptedUi FUi;
  TestSupport::TScriptedWebView FWeb;
  TestSupport::TDebugCapture FCapture;
};

// The policy tells a replaced browser from a recreated one, whereas Play calls both "recreate";
// the window test separates them by the number of new environments.
const char* ActionName(TRecoveryAction action) {
  switch (action) {
    case TRecoveryAction::NoAction: return "none";
    case TRecoveryAction::Reload: return "reload";
    case TRecoveryAction::ReplaceBrowser: return "replace";
    case TRecoveryAction::Recreate: return "recreate";
    case TRecoveryAction::GiveUp: return "give up";
  }
  // Reached only by a value outside the enumerators; "?" matches no expected action, so the case
  // fails.
  return "?";
}

// Failure kind x repeats x timing -> the action for each report, with the shipped
// grace period of 30 s (the cases at 29 999 and 30 000 ms pin it).
TEST(RecoveryPolicy, EachReportGetsTheActionOfItsKindRepeatsAndTiming) {
  // Actions holds one entry for each report, in the same order, including the reports that must
  // lead to nothing.
  struct TCase {
    const char* Name;
    std::vector<TReport> Reports;
    std::vector<std::string> Actions;
  };
  // Grace is measured from the first report of a hang, and after a reload from that reload. With
  // reports every 5 s from 0, the reload comes at 30000 and the replacement at 60000; the next
  // report, at 65000, starts a new hang, which reloads at 95000. Reports arriving every 20 s act
  // at the first one past the grace: 40000 and 80000. The windows are exact to the millisecond:
  // exits at 1000 and 60999 count together, but one at 0 no longer counts at 60000, nor does a
  // hang 600,000 ms old.
  const TCase cases[] = {
      {"one unresponsive report", {{kHang, 1000}}, {"none"}},
      {"a hang of 25 s passes by itself", Every(kHang, 1000, 26000, 5000), Times(6, "none")},
      {"a hang one ms short of 30 s", Join({Every(kHang, 1000, 26000, 5000), {{kHang, 30999}}}), Times(7, "none")},
      {"a hang 30 s after its first report reloads once",
       Join({Every(kHang, 1000, 26000, 5000), {{kHang, 31000}}}), Then(Times(6, "none"), {"reload"})},
      {"a page that still hangs after the reload has its browser replaced, then a new hang begins",
       Every(kHang, 0, 95000, 5000),
       Then(Then(Then(Times(6, "none"), {"reload"}), Then(Times(5, "none"), {"replace"})),
            Then(Times(6, "none"), {"reload"}))},
      // The runtime's own cadence: about every 15 s, on a tick count of 15.6 ms steps.
      {"reports every 15,000 ms are one hang", Every(kHang, 0, 75000, 15000),
       {"none", "none", "reload", "none", "replace", "none"}},
      {"reports every 15,016 ms are one hang", Every(kHang, 0, 75080, 15016),
       {"none", "none", "reload", "none", "replace", "none"}},
      {"reports every 20,000 ms are one hang", Every(kHang, 0, 100000, 20000),
       {"none", "none", "reload", "none", "replace", "none"}},
      {"a silence of 40 s does not end the hang", Join({Every(kHang, 0, 10000, 5000), {{kHang, 50000}}}),
       Then(Times(3, "none"), {"reload"})},
      {"a silence of more than 40 s ends the hang",
       Join({Every(kHang, 0, 10000, 5000), Every(kHang, 50001, 80001, 10000)}), Then(Times(6, "none"), {"reload"})},
      {"a hang across a tick wrap", Every(kHang, 0xFFFFC000u, 0xFFFFC000ull + 30000, 5000),
       Then(Times(6, "none"), {"reload"})},
      {"a page that keeps hanging gives up at its third hang", Every(kHang, 0, 200000, 2000),
       Then(Then(Then(Then(Times(15, "none"), {"reload"}), Then(Times(14, "none"), {"replace"})),
                 Then(Then(Times(15, "none"), {"reload"}), Then(Times(14, "none"), {"replace"}))),
            Then(Then(Times(15, "none"), {"give up"}), Times(23, "none")))},
      {"three hangs within ten minutes give up",
       Join({Every(kHang, 0, 30000, 15000), Every(kHang, 100000, 130000, 15000), Every(kHang, 200000, 230000, 15000)}),
       Then(Then(Then(Times(2, "none"), {"reload"}), Then(Times(2, "none"), {"reload"})),
            Then(Times(2, "none"), {"give up"}))},
      {"three hangs spread over more than ten minutes",
       Join({Every(kHang, 0, 30000, 15000), Every(kHang, 300000, 330000, 15000), Every(kHang, 600000, 630000, 15000)}),
       Then(Then(Then(Times(2, "none"), {"reload"}), Then(Times(2, "none"), {"reload"})),
            Then(Times(2, "none"), {"reload"}))},
      {"short hangs do not count", Join({Every(kHang, 0, 25000, 5000), Every(kHang, 100000, 125000, 5000),
                                         Every(kHang, 200000, 225000, 5000), Every(kHang, 300000, 330000, 15000)}),
       Then(Times(20, "none"), {"reload"})},
      {"a page exit reloads", {{kPageExit, 1000}}, {"reload"}},
      {"a browser exit recreates", {{kBrowserExit, 1000}}, {"recreate"}},
      {"three exits within a minute give up",
       {{kPageExit, 1000}, {kBrowserExit, 2000}, {kPageExit, 60999}}, {"reload", "recreate", "give up"}},
      {"exits spread over more than a minute", {{kPageExit, 0}, {kPageExit, 30000}, {kPageExit, 60000}},
       {"reload", "reload", "reload"}},
      {"hangs between exits do not count",
       Join({{{kPageExit, 1000}}, Every(kHang, 2000, 12000, 5000), {{kPageExit, 13000}},
             Every(kHang, 14000, 24000, 5000)}),
       Then(Then(Then({"reload"}, Times(3, "none")), {"reload"}), Times(3, "none"))},
      {"an exit ends the hang",
       Join({Every(kHang, 0, 25000, 5000), {{kPageExit, 28000}}, {{kHang, 31000}, {kHang, 36000}}}),
       Then(Then(Times(6, "none"), {"reload"}), Times(2, "none"))},
      {"after giving up nothing more happens",
       Join({{{kPageExit, 1000}, {kPageExit, 2000}, {kPageExit, 3000}}, Every(kHang, 4000, 44000, 5000),
             {{kPageExit, 200000}, {kBrowserExit, 300000}}}),
       Then(Then({"reload", "reload", "give up"}, Times(9, "none")), {"none", "none"})},
      {"frames and helpers leave the page alone",
       Join({Every(TWVProcessFailedKind::FrameRenderProcessExited, 0, 2000, 1000),
             Every(TWVProcessFailedKind::Other, 0, 2000, 1000)}),
       Times(6, "none")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The policy remembers hangs, exits and having given up, so each case needs a new one.
    TRecoveryPolicy policy;
    std::vector<std::string> actions;
    for (const TReport& report : c.Reports)
      actions.push_back(ActionName(policy.OnProcessFailed(report.Kind, report.Tick)));
    // Compares the whole sequence, so an action that comes one report early or late fails too.
    EXPECT_EQ(actions, c.Actions);
  }
}

TEST(RecoveryPolicy, TryingAgainAfterGivingUpKeepsTheExitsOfTheLastMinute) {
  TRecoveryPolicy policy;
  for (uint32_t tick : {1000u, 2000u}) EXPECT_EQ(policy.OnProcessFailed(kPageExit, tick), TRecoveryAction::Reload);
  // Page and browser exits share one budget: this is the third exit within a minute, although the
  // first of its kind.
  EXPECT_EQ(policy.OnProcessFailed(kBrowserExit, 3000), TRecoveryAction::GiveUp);
  EXPECT_TRUE(policy.GaveUp());
  // Having given up, the policy ignores reports until TryAgain is called.
  EXPECT_EQ(policy.OnProcessFailed(kPageExit, 4000), TRecoveryAction::NoAction);
  policy.TryAgain();
  EXPECT_FALSE(policy.GaveUp());
  // TryAgain lifts the stop but does not forget: the exits at 1000 and 2000 are still less than a
  // minute old.
  EXPECT_EQ(policy.OnProcessFailed(kPageExit, 5000), TRecoveryAction::GiveUp);
  policy.TryAgain();
  // At 70000 the window reaches back to 10000, and the earlier exits all lie before that.
  EXPECT_EQ(policy.OnProcessFailed(kPageExit, 70000), TRecoveryAction::Reload) << "a minute later";
}

// The same on the main window, for the cases that show how the host carries the
// actions out: what it does about each report.
TEST_F(MainFormRecoveryTest, EachReportGetsTheActionOfItsKindRepeatsAndTiming) {
  struct TCase {
    const char* Name;
    std::vector<TReport> Reports;
    std::vector<std::string> Actions;
    bool CanEndPage = false;  // the platform can end the page's process (WebKitGTK)
    size_t NewEnvironments = 0;  // a hung page's new browser keeps the environment
  };
  // The environment counts show the difference between the two kinds of new browser: the one for a
  // hung page adds no loader, the one after a browser exit adds one. In the last case the report
  // at 31000 only ends the page's process; the reload waits for the exit that this causes,
  // reported at 31100.
  const TCase cases[] = {
      {"a hang one ms short of 30 s", Join({Every(kHang, 1000, 26000, 5000), {{kHang, 30999}}}), Times(7, "none")},
      {"reports at the runtime's 15 s: a reload, then a new browser for the page that still hangs",
       Every(kHang, 0, 75000, 15000), {"none", "none", "reload", "none", "recreate", "none"}},
      {"the third hang within ten minutes gives up",
       Join({Every(kHang, 0, 30000, 15000), Every(kHang, 100000, 130000, 15000), Every(kHang, 200000, 230000, 15000)}),
       Then(Then(Then(Times(2, "none"), {"reload"}), Then(Times(2, "none"), {"reload"})),
            Then(Times(2, "none"), {"give up"}))},
      {"three exits within a minute give up",
       {{kPageExit, 1000}, {kBrowserExit, 2000}, {kPageExit, 60999}}, {"reload", "recreate", "give up"}, false, 1},
      {"a platform that can end the hung page ends it, and its exit reloads",
       Join({Every(kHang, 1000, 31000, 5000), {{kPageExit, 31100}}}), Then(Times(6, "none"), {"end", "reload"}), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The boxes of the case before would otherwise be counted in this one.
    FUi->MessageBoxes.clear();
    FWeb->PageProcessCanBeEnded = c.CanEndPage;
    auto form = ShowLoaded();
    // Taken after the window has loaded, so the environment of its own start is not counted as a
    // recovery.
    const size_t loaders = FWeb->Loaders.size();
    std::vector<std::string> actions;
    for (const TReport& report : c.Reports) actions.push_back(Play(report));
    EXPECT_EQ(actions, c.Actions);
    EXPECT_EQ(FWeb->Loaders.size() - loaders, c.NewEnvironments);
    EXPECT_TRUE(form->Visible()) << "the window stays";
    // Each "give up" must have shown exactly one box, and no other action may show any.
    const size_t gaveUp = static_cast<size_t>(std::count(c.Actions.begin(), c.Actions.end(), "give up"));
    EXPECT_EQ(FUi->MessageBoxes, Times(gaveUp, Text("err.webview_crashed")));
  }
}

TEST_F(MainFormRecoveryTest, AHungPageIsReloadedWithTheOverlayAndATraceLine) {
  auto form = ShowLoaded();
  // Raises the reports directly instead of through Play, which would let the page answer after a
  // reload and so remove the overlay before it could be checked.
  for (const TReport& report : Every(kHang, 1000, 26000, 5000)) {
    FUi->Tick = report.Tick;
    FWeb->RaiseProcessFailed(report.Kind);
  }
  EXPECT_FALSE(OverlayShown()) << "a page that may only be slow is left alone";
  EXPECT_EQ(Browser().Navigations.size(), 1u);
  // 30 s after the first report at 1000, the earliest tick at which the hang is acted on.
  FUi->Tick = 31000;
  FWeb->RaiseProcessFailed(kHang);
  // No time is advanced here: the overlay and the reload must be in place when the report's call
  // returns.
  EXPECT_TRUE(OverlayShown());
  // The first navigation is the window's own start, the second the reload, both in the same
  // browser.
  EXPECT_EQ(Browser().Navigations, (std::vector<std::string>{kOrigin, kOrigin}));
  EXPECT_EQ(CountTraced(kHungReload), 1u);
  EXPECT_EQ(CountTraced("加载遮罩已显示，原因=OnBrowserProcessFailed: 页面持续无响应"), 1u);
  // The six reports within the grace period are traced as well as the one that led to the reload.
  EXPECT_EQ(CountTraced("OnBrowserProcessFailed：RENDER_PROCESS_UNRESPONSIVE"), 7u);
  // It is the page's first message that takes the overlay away, not the navigation.
  FWeb->PostFromPage(kRequest, kOrigin);
  EXPECT_FALSE(OverlayShown());
}

// After giving up, a restore of the window tries once more with a new browser; the
// exits seen before still count, so one more at once gives up again, and one later
// is recovered as usual.
TEST_F(MainFormRecoveryTest, RestoreAfterGivingUpTriesOnceMore) {
  struct TCase {
    const char* Name;
    bool SecondStartOnVisibleWindow;
  };
  for (const TCase& c : {TCase{"restore from the tray", false}, TCase{"second start", true}}) {
    SCOPED_TRACE(c.Name);
    FUi->MessageBoxes.clear();
    auto form = ShowLoaded();
    // The three exits give reload, reload and give up, none of which is "none".
    for (uint32_t tick : {1000u, 2000u, 3000u}) EXPECT_NE(Play({kPageExit, tick}), "none");
    ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
    EXPECT_EQ(Play({kPageExit, 4000}), "none") << "given up";

    // Counted after giving up, so the replacement must be exactly one more than this.
    const size_t browsers = FWeb->Browsers.size();
    if (c.SecondStartOnVisibleWindow) {
      form->HandleSecondStart();
    } else {
      form->Hide();
      form->HandleSecondStart();  // as the tray icon's double click
    }
    // The overlay is up at once, before the timer that makes the new browser has run.
    EXPECT_TRUE(OverlayShown());
    FUi->AdvanceTime(50);
    // Stops the test here on failure, since the next lines would otherwise address the old browser
    // as if it were the new one.
    ASSERT_EQ(FWeb->Browsers.size(), browsers + 1) << "a new browser from a new environment";
    FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
    EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
    FWeb->PostFromPage(kRequest, kOrigin, FWeb->Browsers.size() - 1);
    EXPECT_FALSE(OverlayShown());
    form->HandleSecondStart();
    EXPECT_EQ(FWeb->Browsers.size(), browsers + 1) << "only once";

    EXPECT_EQ(Play({kPageExit, 5000}), "give up") << "the exits of the last minute still count";
    // A second restore is needed, because the report at 5000 made the window give up again.
    form->HandleSecondStart();
    FUi->AdvanceTime(50);
    // Play counts on the newest browser, so its creation is completed before the next report.
    FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
    EXPECT_EQ(Play({kPageExit, 100000}), "reload") << "a minute later the budget is whole again";
    // One box for giving up at 3000 and one at 5000; the ignored report at 4000 and the reload at
    // 100000 add none.
    EXPECT_EQ(FUi->MessageBoxes, Times(2, Text("err.webview_crashed")));
  }
}

}  // namespace
