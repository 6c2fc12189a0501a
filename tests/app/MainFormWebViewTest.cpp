// The main window's web view on the scripted backends: start-up and its failures,
// serving the bundle, the message channel and the resume notice. The program's
// bundle here is the bundle tests' front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/UMainForm.h"
#include "app/USystemResumeScripts.h"
#include "app/UUiTexts.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/VirtualOrigin.h"
#include "tests/support/ScriptedUiBackend.h"
#include "tests/support/ScriptedWebViewBackend.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;

using Outcome = TestSupport::TScriptedWebViewBackend::TLoaderOutcome;
// The tests rely on this ending in a slash: paths are appended to it directly, and the navigation
// test cuts the last character to build other addresses from the bare origin.
const std::string kOrigin(Platform::kVirtualOrigin);
// A request the bridge answers (with a failure reply), without touching any file.
const std::string kRequest = R"({"type":"image_save","requestId":"r1","imageData":""})";

// Each test gets its own scripted desktop, web view runtime, trace capture and temporary data
// folder. The tests raise the runtime's callbacks by hand through FWeb and move the scripted clock
// through FUi, so the host's reaction to each step can be checked before the next one. Forms are
// locals of the test body and are therefore destroyed before these members.
class MainFormWebViewTest : public ::testing::Test {
 protected:
  // The override has to stand before a test makes a form, because the form's constructor already
  // starts the loader with the cache folder and creates that folder. With the override both land
  // in the temporary folder.
  MainFormWebViewTest() {
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, FData.Path());
  }
  // nullopt removes the override; an empty string would leave one in force that sends the cache
  // folder below the profile. The destructor body runs before the members are destroyed, so the
  // override is gone before FData is.
  ~MainFormWebViewTest() override { Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt); }

  // The first 26 characters of a line are its time stamp and are cut off: a line of 30 characters
  // yields its last 4. A line of 26 characters or fewer is returned whole.
  std::vector<std::string> Traces() const {
    std::vector<std::string> messages;
    for (const std::string& line : FCapture.Lines()) messages.push_back(line.size() > 26 ? line.substr(26) : line);
    return messages;
  }
  // Compares whole messages, not parts of them, so the expected text must include each code,
  // address and punctuation mark the host writes.
  bool Traced(const std::string& message) const {
    const auto traces = Traces();
    return std::find(traces.begin(), traces.end(), message) != traces.end();
  }
  // Counts over the whole test, including lines from windows that are already gone. A test that
  // makes several windows has to compare with a count taken beforehand.
  size_t CountTraced(const std::string& message) const {
    const auto traces = Traces();
    return static_cast<size_t>(std::count(traces.begin(), traces.end(), message));
  }
  // Gives the position of the first match. A message that was not traced yields the number of
  // traces, one past the last index, and so sorts after each message that was found.
  size_t IndexOf(const std::string& message) const {
    const auto traces = Traces();
    return static_cast<size_t>(std::find(traces.begin(), traces.end(), message) - traces.begin());
  }
  // The tests of this fixture leave the scripted desktop's language at its default, for which the
  // window uses its English texts; expected boxes are therefore looked up under "en".
  std::string Text(const char* key) const { return TranslateUiText("en", key); }

  // Shows a fresh window whose browser reports its controller.
  std::unique_ptr<TMainForm> ShowCreated() {
    // The three steps follow the real order: the constructor starts the loader, Show waits for it
    // and creates the browser, and the callback then reports the controller. Show must have
    // created a browser, otherwise the index below would wrap around. Tests that need the state
    // before the callback build the form themselves.
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
    return form;
  }
  // The newest browser record. After a replacement this is the new browser, while the records of
  // earlier ones stay at their lower indexes. Calling it before a browser exists is not allowed,
  // since back() needs a filled list.
  TestSupport::TScriptedBrowser& Browser() { return *FWeb->Browsers.back(); }
  // The overlay is recognised by its panel, the one panel the window makes. The lookup covers the
  // whole scripted desktop, so it is meaningful with one live form at a time.
  bool OverlayShown() const { return !FUi->Live(TestSupport::TScriptedControl::TKind::Panel).empty(); }

  // Declared first, so it is built before the constructor body asks for its path and destroyed
  // after the other members.
  TestSupport::TTempFolder FData;
  TestSupport::TScriptedUi FUi;
  TestSupport::TScriptedWebView FWeb;
  TestSupport::TDebugCapture FCapture;
};

// ---- start-up

TEST_F(MainFormWebViewTest, EarlyLoaderIsReusedWithoutWaitingAndTheBrowserIsCreated) {
  auto form = std::make_unique<TMainForm>(nullptr);
  // Counted before Show: the loader exists as soon as the constructor has run, which is what lets
  // Show find it ready and report a wait of 0 ms.
  ASSERT_EQ(FWeb->Loaders.size(), 1u);
  EXPECT_EQ(FWeb->Loaders[0]->StartedWithFolder, GetWebViewCacheFolder());
  EXPECT_TRUE(Platform::DirectoryExists(GetWebViewCacheFolder()));
  EXPECT_EQ(GlobalWebView2Loader, FWeb->Loaders[0]->Loader);
  form->Show();
  EXPECT_TRUE(Traced("WebView 初始化：复用构造函数中已启动的 Loader。"));
  EXPECT_TRUE(Traced("WebView 初始化：Loader 就绪，实际等待 0 ms。（若构造函数提前启动，本值应接近 0）"));
  ASSERT_EQ(FWeb->Browsers.size(), 1u);
  EXPECT_EQ(Browser().CreatedWith, &FWeb->Environment());
  EXPECT_NE(Browser().CreatedIn, nullptr);
  EXPECT_EQ(FWeb->WindowParents.at(0)->UpdateSizeCount, 1);
  EXPECT_LT(IndexOf("WebView 初始化：Browser 创建完成，事件已绑定。"),
            IndexOf("WebView 初始化：CreateBrowser 已调用（使用 FWVLoader.Environment），等待 OnAfterCreated 回调。"));
  EXPECT_TRUE(FUi->MessageBoxes.empty());

  // A later show does nothing but its trace line.
  const size_t lines = Traces().size();
  // Hiding and showing again raises DoShow a second time. With a browser in place the start-up
  // sequence is skipped, so the trace grows by that one line and no second browser appears.
  form->Hide();
  form->Show();
  EXPECT_EQ(Traces().size(), lines + 1);
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
  // The global loader pointer must be cleared together with the window that owns the loader,
  // otherwise it would dangle.
  form.reset();
  EXPECT_EQ(GlobalWebView2Loader, nullptr);
}

TEST_F(MainFormWebViewTest, LoaderErrorIsShownAndTheNextShowTriesAgain) {
  // Set before the form is made, because the loader is started inside the constructor. The failure
  // is noted there and reaches the user at the first Show.
  FWeb->LoaderOutcome = Outcome::FailAtStart;
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.loader_init") + "runtime missing");
  EXPECT_TRUE(Traced("WebView 初始化：Loader 初始化失败：runtime missing"));
  EXPECT_TRUE(FWeb->Browsers.empty());
  EXPECT_TRUE(OverlayShown()) << "the overlay stays on failure";
  // No browser came out of the failed attempt, so another show runs the start-up again. It finds
  // the loader of the first attempt still there, hence a second box but no second loader.
  form->Hide();
  form->Show();
  EXPECT_EQ(FUi->MessageBoxes.size(), 2u);
  EXPECT_EQ(FWeb->Loaders.size(), 1u) << "the same loader is asked again";
}

TEST_F(MainFormWebViewTest, LoaderThatNeverAnswersTimesOutAfterFiveSeconds) {
  FWeb->LoaderOutcome = Outcome::Never;
  auto form = std::make_unique<TMainForm>(nullptr);
  // Measured on the real clock: Show itself blocks while it waits for the loader, and the scripted
  // clock moves only when a test advances it.
  const auto start = std::chrono::steady_clock::now();
  form->Show();
  // Five seconds, not forever: a generous bound from above for a loaded machine.
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(5000));
  EXPECT_LT(waited, std::chrono::seconds(15));
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.loader_timeout"));
  EXPECT_TRUE(Traced("WebView 初始化：Loader 初始化超时（5秒）。"));
  EXPECT_TRUE(FWeb->Browsers.empty());
}

TEST_F(MainFormWebViewTest, LateEnvironmentBuildsTheBrowserWhenItComesInTheSameWindowParent) {
  FWeb->LoaderOutcome = Outcome::Never;
  auto form = std::make_unique<TMainForm>(nullptr);
  // This show sits through the full five-second wait and returns with the timeout box. The window
  // parent it made is kept, and the browser has to go into that one later.
  form->Show();
  ASSERT_EQ(FUi->MessageBoxes, std::vector<std::string>{Text("err.loader_timeout")});
  ASSERT_EQ(FWeb->WindowParents.size(), 1u);
  // A second of scripted time with the loader still not ready: the host keeps watching but must
  // not create a browser without an environment.
  FUi->AdvanceTime(1000);
  EXPECT_TRUE(FWeb->Browsers.empty()) << "nothing to build yet";
  // The runtime comes up after the wait gave up: the browser follows, with no show.
  FWeb->Loaders[0]->Initialized = true;
  FUi->AdvanceTime(200);
  EXPECT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FWeb->Loaders.size(), 1u) << "the late loader is used";
  EXPECT_EQ(FWeb->WindowParents.size(), 1u) << "no second window parent on top of the first";
  ASSERT_EQ(FWeb->Browsers.size(), 1u);
  EXPECT_EQ(Browser().CreatedWith, &FWeb->Environment());
  EXPECT_TRUE(Traced("WebView 初始化：Loader 在等待超时后才完成，现在继续创建浏览器。"));
  FWeb->RaiseAfterCreated(0);
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  EXPECT_TRUE(OverlayShown()) << "until the page's first message";
  FWeb->PostFromPage(kRequest, kOrigin);
  EXPECT_FALSE(OverlayShown());
  // Later shows and time change nothing.
  form->Hide();
  form->Show();
  FUi->AdvanceTime(500);
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
  EXPECT_EQ(FWeb->WindowParents.size(), 1u);
}

// A busy runtime, or a user data folder still held by a browser that has not ended,
// heals by itself: loader and browser are freed and the start is tried again after
// 200 ms, doubling, up to 12 s in all, before the box; other failures are shown at once.
TEST(MainFormStartRetry, StartFailuresThatHealAreTriedAgainWithBackoffBeforeTheBox) {
  // One start-up scenario. Controller picks which of the two stages fails, Failures how often, and
  // Delays and Box say what the host must do about it.
  struct TCase {
    const char* Name;
    bool Controller;      // the controller's creation fails (else the environment's)
    TWVResult Code;
    int Failures;         // attempts that fail before one succeeds (-1: all)
    // The waits double from 200 ms, and the last one is cut to what is left of the 12 s: 200 + 400
    // + 800 + 1600 + 3200 = 6200, so the sixth wait is 12000 - 6200 = 5800 instead of 6400.
    std::vector<uint32_t> Delays;  // the waits between attempts
    bool Box;
  };
  const TCase cases[] = {
      {"environment busy twice", false, WV_E_BUSY, 2, {200, 400}, false},
      {"environment in an invalid state once", false, WV_E_INVALID_STATE, 1, {200}, false},
      {"environment busy for good: the box after 12 s", false, WV_E_BUSY, -1, {200, 400, 800, 1600, 3200, 5800}, true},
      {"environment refused for another reason: the box at once", false, static_cast<TWVResult>(0x80070005u), -1, {},
       true},
      {"controller in an invalid state three times", true, WV_E_INVALID_STATE, 3, {200, 400, 800}, false},
      {"controller busy for good: the box after 12 s", true, WV_E_BUSY, -1, {200, 400, 800, 1600, 3200, 5800}, true},
      {"controller refused for another reason: the box at once", true, static_cast<TWVResult>(0x80070005u), -1, {},
       true},
  };
  // This is a plain TEST without the fixture, so it needs its own lookup. Each case below builds
  // its own desktop and web view, which lets the counts of loaders, browsers and boxes start at
  // zero.
  const auto Text = [](const char* key) { return TranslateUiText("en", key); };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TestSupport::TTempFolder data;
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, data.Path());
    TestSupport::TScriptedUi ui;
    TestSupport::TScriptedWebView web;
    // Prepares the outcome of the next loader start. In the controller cases the loader itself
    // succeeds and the failure is raised later on the browser. It must be called before the
    // attempt it is meant for, since the outcome applies when the loader starts.
    const auto fail = [&](bool failing) {
      web->LoaderOutcome = !c.Controller && failing ? Outcome::FailAtStart : Outcome::InitializeAtStart;
      web->LoaderErrorCode = c.Code;
      web->LoaderError = "held";
    };
    int attempt = 0;
    // attempt counts the attempts that are over. With Failures = 2, attempts 0 and 1 fail and
    // attempt 2 succeeds; a negative value makes each one fail.
    const auto failing = [&] { return c.Failures < 0 || attempt < c.Failures; };
    fail(failing());
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    std::vector<uint32_t> delays;
    std::vector<size_t> boxes;  // boxes shown when each attempt was over
    // Each pass handles one attempt: note the boxes so far, fail the controller if the case asks
    // for it, prepare the next outcome, then let time pass until a new loader shows that the host
    // is trying again. The loop ends when 20 s bring no new loader, well beyond the 12 s the host
    // allows itself.
    for (;;) {
      boxes.push_back(ui->MessageBoxes.size());
      if (c.Controller) {
        ASSERT_EQ(web->Browsers.size(), static_cast<size_t>(attempt + 1));
        if (failing()) web->RaiseInitializationError(c.Code, "held", web->Browsers.size() - 1);
      }
      // The count and the outcome have to move on before time does, because the host creates and
      // starts the next loader inside AdvanceTime.
      ++attempt;
      fail(failing());
      // The next attempt (a new loader) comes after a delay, measured in 10 ms steps.
      const size_t loaders = web->Loaders.size();
      uint32_t waited = 0;
      // The steps of 10 ms make the measured wait exact for the expected delays, which are
      // multiples of 10. The upper bound ends the search after a success or after the final box.
      while (web->Loaders.size() == loaders && waited < 20000) {
        ui->AdvanceTime(10);
        waited += 10;
      }
      if (web->Loaders.size() == loaders) break;
      delays.push_back(waited);
    }
    EXPECT_EQ(delays, c.Delays);
    // The last entry belongs to the attempt that ended the series and may already count the final
    // box. The entries before it were taken while a retry was still to come and must be 0.
    boxes.pop_back();
    EXPECT_EQ(boxes, std::vector<size_t>(boxes.size(), 0)) << "no box while it may heal";
    // One more attempt than waits: the six waits of the busy cases lie between seven loaders.
    const size_t attempts = c.Delays.size() + 1;
    EXPECT_EQ(web->Loaders.size(), attempts) << "a new loader for every attempt";
    if (c.Box) {
      ASSERT_EQ(ui->MessageBoxes.size(), 1u);
      // The two stages word their box differently: a controller failure adds the code as eight hex
      // digits, a loader failure shows just the runtime's text.
      EXPECT_EQ(ui->MessageBoxes[0], c.Controller ? Text("err.webview_init") + "held (0x" +
                                                        (c.Code == WV_E_BUSY ? "800700AA" : "80070005") + ")"
                                                  : Text("err.loader_init") + "held");
      // The next show of the window starts anew, except from a loader that failed for
      // good: that one is kept and reports its failure again.
      if (c.Controller || TStartRetry::IsTransient(c.Code)) {
        // The runtime is healthy from here on. This must be set before Show, because the fresh
        // loader starts during that call.
        fail(false);
        const size_t browsers = web->Browsers.size();
        form->Hide();
        form->Show();
        ASSERT_EQ(web->Browsers.size(), browsers + 1) << "a new browser";
        web->RaiseAfterCreated(web->Browsers.size() - 1);
        EXPECT_EQ(web->Browsers.back()->Navigations, std::vector<std::string>{kOrigin});
      }
    } else {
      EXPECT_TRUE(ui->MessageBoxes.empty());
      // A failed controller leaves one browser record per attempt. A failed environment means no
      // browser is created at all, so the one successful attempt accounts for the single record.
      ASSERT_EQ(web->Browsers.size(), c.Controller ? attempts : 1u);
      web->RaiseAfterCreated(web->Browsers.size() - 1);
      EXPECT_EQ(web->Browsers.back()->Navigations, std::vector<std::string>{kOrigin});
      for (size_t i = 0; i + 1 < web->Browsers.size(); ++i)
        EXPECT_EQ(web->Browsers[i]->Browser, nullptr) << "a failed browser is freed";
    }
    // The window goes before the override is lifted, so it does not exist at a time when the cache
    // folder would resolve to the real one.
    form.reset();
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
  }
}

TEST_F(MainFormWebViewTest, EarlyStartFailureLeavesTheLoaderToShowWhichNeedsTheCacheFolder) {
  // The constructor's attempt to make a loader throws once. The constructor must survive that,
  // trace it and leave the global pointer null, so that Show can make a loader itself.
  FWeb->LoaderCreateFailures = 1;
  // The cache folder lies below "Tuvarin". A plain file of that name makes it impossible to create
  // the directory.
  TestSupport::WriteText(FData.Join("Tuvarin"), "a file where the folder should go");
  auto form = std::make_unique<TMainForm>(nullptr);
  EXPECT_TRUE(Traced("构造函数：Loader 提前启动异常（DoShow 时将重试）：no runtime"));
  EXPECT_EQ(GlobalWebView2Loader, nullptr);
  form->Show();
  const std::string reason = "Unable to create directory " + GetWebViewCacheFolder();
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.cache_dir_create") + reason);
  EXPECT_TRUE(Traced("WebView 初始化：创建缓存目录失败：" + reason));
  EXPECT_EQ(GlobalWebView2Loader, nullptr);
  EXPECT_EQ(FWeb->Loaders.size(), 1u);
  // The folder is created before the loader is started, so when that fails the start is not
  // reached and the loader is not kept.
  EXPECT_EQ(FWeb->Loaders[0]->StartCount, 0);

  // Once the folder can be made, the next show starts a loader of its own.
  std::remove(FData.Join("Tuvarin").c_str());
  form->Hide();
  form->Show();
  EXPECT_TRUE(Traced("WebView 初始化：Loader 在 DoShow 时创建并启动（构造函数未提前启动）。"));
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
}

TEST_F(MainFormWebViewTest, CreateBrowserRefusedIsShownAfterItsTrace) {
  // The environment is fine here, but the request to create the browser returns false. No callback
  // will follow such a refusal, so the host has to report it right away, inside Show.
  FWeb->CreateBrowserSucceeds = false;
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.create_browser"));
  EXPECT_TRUE(Traced("WebView 初始化：CreateBrowser 返回 False（可能原因：Environment 无效/句柄异常）。"));
  form->Hide();
  form->Show();
  EXPECT_EQ(FWeb->Browsers.size(), 2u) << "a failed attempt is tried again with a new browser";
}

TEST_F(MainFormWebViewTest, BrowserInitializationErrorShowsMessageAndUnsignedCode) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  // The code has its top bit set. It has to appear as 0x80070005 in both the box and the trace,
  // not as a negative number.
  FWeb->RaiseInitializationError(static_cast<TWVResult>(0x80070005u), "denied");
  FUi->AdvanceTime(10);  // the box comes after the runtime's callback
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.webview_init") + "denied (0x80070005)");
  EXPECT_TRUE(Traced("OnBrowserInitializationError：denied (0x80070005)"));
}

TEST_F(MainFormWebViewTest, AfterCreatedLoadsTheBundleFiltersNavigatesAndInstallsTheListener) {
  auto form = ShowCreated();
  EXPECT_TRUE(FUi->MessageBoxes.empty());
  // The pattern covers every path below the origin. It must be in place before the first
  // navigation, because the entry page itself is served through it.
  EXPECT_EQ(Browser().Filters, std::vector<std::string>{kOrigin + "*"});
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  // The listener is registered for every document, before the entry page is asked for.
  EXPECT_TRUE(Browser().Scripts.empty());
  EXPECT_EQ(Browser().DocumentCreatedScripts, std::vector<std::string>{kSystemResumeListenerScript});
  const std::vector<std::string> order = {"OnBrowserAfterCreated 触发：WebView 控制器创建完成。",
                                          "开始加载 Web 内存资源包（资源读取/校验/解压）。",
                                          "Web 内存资源包加载完成。",
                                          "WebResourceRequested 过滤器安装成功：" + kOrigin + "*",
                                          "入口 URL 决策：使用内存资源包入口=" + kOrigin,
                                          "注入系统恢复监听器：JavaScript 代码已提交执行",
                                          "准备直接加载入口页：" + kOrigin};
  // Comparing each message with its neighbour fixes the whole order: bundle, filter, entry
  // address, listener, navigation. Each step needs the one before it, as the entry page can be
  // served only from a loaded bundle through an installed filter.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(IndexOf(order[i - 1]), IndexOf(order[i])) << order[i];
}

TEST_F(MainFormWebViewTest, EntryPageLoadsOnlyOnceTheListenerIsInPlace) {
  // The runtime applies the script asynchronously; its completion says when.
  struct TCase {
    const char* Name;
    TWVResult Result;
    std::string Trace;
  };
  const TCase cases[] = {
      {"applied", WV_S_OK, "注入系统恢复监听器：已生效"},
      {"refused by the runtime", static_cast<TWVResult>(0x80004005u),
       "注入系统恢复监听器：注册失败：0x80004005，仍加载入口页"},
  };
  // With this set, the runtime accepts the script but does not report completion until the test
  // calls CompleteDocumentScripts. That opens the gap in which the entry page must not be loaded
  // yet.
  FWeb->HoldDocumentScripts = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The capture is shared by both cases, so the search below starts at this case's first line;
    // otherwise the navigation traced in the first case would be found again in the second.
    const size_t linesBefore = Traces().size();
    auto form = ShowCreated();
    EXPECT_EQ(Browser().DocumentCreatedScripts, std::vector<std::string>{kSystemResumeListenerScript});
    EXPECT_TRUE(Browser().Navigations.empty()) << "the entry page waits for the listener";
    // Passing time alone must not start the navigation; it depends on the completion.
    FUi->AdvanceTime(50);
    EXPECT_TRUE(Browser().Navigations.empty());
    FWeb->CompleteDocumentScripts(c.Result, FWeb->Browsers.size() - 1);
    EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
    const auto traces = Traces();
    const auto begin = traces.begin() + static_cast<std::ptrdiff_t>(linesBefore);
    const auto completed = std::find(begin, traces.end(), c.Trace);
    EXPECT_NE(completed, traces.end());
    EXPECT_LT(completed, std::find(begin, traces.end(), "准备直接加载入口页：" + kOrigin));
    FUi->AdvanceTime(10);
    EXPECT_TRUE(FUi->MessageBoxes.empty());
  }
}

TEST_F(MainFormWebViewTest, ListenerCompletionOfAReplacedBrowserLoadsNothing) {
  FWeb->HoldDocumentScripts = true;
  auto form = ShowCreated();
  // The first browser's script is still pending when its process ends. The replacement is made
  // while the scripted time below passes, so two registrations exist and their completions must
  // not be mixed up.
  FWeb->RaiseProcessFailed(TWVProcessFailedKind::BrowserProcessExited);
  FUi->AdvanceTime(50);
  ASSERT_EQ(FWeb->Browsers.size(), 2u);
  // The second browser registers its own listener here and then waits for its own completion. If
  // the host took the completion of browser 0 for it, the page would load before the listener is
  // in place.
  FWeb->RaiseAfterCreated(1);
  FWeb->CompleteDocumentScripts(WV_S_OK, 0);  // the first browser is gone: nothing comes
  EXPECT_TRUE(FWeb->Browsers[1]->Navigations.empty());
  FWeb->CompleteDocumentScripts(WV_S_OK, 1);
  EXPECT_EQ(FWeb->Browsers[1]->Navigations, std::vector<std::string>{kOrigin});
}

TEST_F(MainFormWebViewTest, BoxesOfRuntimeCallbacksComeAfterTheCallbackReturned) {
  // A box runs a message loop; inside a runtime's handler it would take the runtime's
  // next messages. Each case raises one callback that ends in a box.
  struct TCase {
    const char* Name;
    std::function<void(TestSupport::TScriptedWebViewBackend&)> Raise;
    std::string Box;
  };
  const TCase cases[] = {
      {"browser initialisation error",
       [](auto& web) { web.RaiseInitializationError(static_cast<TWVResult>(0x80004005u), "no"); },
       Text("err.webview_init") + "no (0x80004005)"},
      {"entry page cannot be prepared",
       [](auto& web) {
         // This switches the filter off for the scripted runtime, not just for this case, which is
         // why the loop below switches it on again before each case.
         web.FilterSucceeds = false;
         web.RaiseAfterCreated(web.Browsers.size() - 1);
       },
       Text("err.navigate_entry") + "AddWebResourceRequestedFilter 失败：返回 False"},
      {"third process failure",
       [](auto& web) {
         web.RaiseAfterCreated(web.Browsers.size() - 1);
         // The clock does not move between the three failures, so they fall within the same minute
         // and reach the limit at which the host gives up and tells the user.
         for (int i = 0; i < 3; ++i)
           web.RaiseProcessFailed(TWVProcessFailedKind::RenderProcessExited, web.Browsers.size() - 1);
       },
       Text("err.webview_crashed")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FUi->MessageBoxes.clear();
    FWeb->FilterSucceeds = true;
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    c.Raise(*FWeb);
    EXPECT_TRUE(FUi->MessageBoxes.empty()) << "not inside the callback";
    // The host hands the box to its message loop, and advancing the scripted time lets that loop
    // run. An empty list before this line and one box after it show that the box was deferred and
    // not lost.
    FUi->AdvanceTime(10);
    EXPECT_EQ(FUi->MessageBoxes, std::vector<std::string>{c.Box});
  }
}

TEST_F(MainFormWebViewTest, RefusedFilterEndsTheSequenceWithTheNavigateBox) {
  FWeb->FilterSucceeds = false;
  auto form = ShowCreated();
  FUi->AdvanceTime(10);
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.navigate_entry") + "AddWebResourceRequestedFilter 失败：返回 False");
  EXPECT_TRUE(Traced("加载入口 URL 异常：AddWebResourceRequestedFilter 失败：返回 False"));
  // The filter comes before the listener and the navigation. Its refusal must stop the sequence
  // there: without the filter nothing would answer the request for the entry page.
  EXPECT_TRUE(Browser().Navigations.empty());
  EXPECT_TRUE(Browser().DocumentCreatedScripts.empty());
}

TEST_F(MainFormWebViewTest, RefusedListenerRegistrationIsTracedAndTheEntryPageStillLoads) {
  // Here the registration is refused on the spot, so no completion will come. Waiting for one
  // would leave the window under its overlay; the host traces the refusal and navigates at once,
  // giving up just the resume notice.
  FWeb->ScriptSucceeds = false;
  auto form = ShowCreated();
  EXPECT_TRUE(Traced("注入系统恢复监听器：JavaScript 代码执行失败（WebView 可能未就绪）"));
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  EXPECT_TRUE(FUi->MessageBoxes.empty());
}

// ---- serving the bundle

TEST_F(MainFormWebViewTest, RequestsUnderTheOriginAreAnsweredFromTheBundle) {
  auto form = ShowCreated();
  const std::string noCache = "\r\nCache-Control: no-store, no-cache, must-revalidate\r\nPragma: no-cache";
  struct TCase {
    std::string Url;
    std::string Headers;
    std::string BodyStart;
  };
  // The last two cases show the lookup rules: the query "?v=2" plays no part in finding the image,
  // and a path without a file, such as app/settings, is answered with the entry page and status
  // 200. An empty BodyStart leaves the body unchecked.
  const TCase cases[] = {
      {kOrigin, "Content-Type: text/html; charset=utf-8" + noCache, "<!doctype html>"},
      {kOrigin + "css/site.css", "Content-Type: text/css; charset=utf-8" + noCache, ""},
      {kOrigin + "assets/img/logo.png?v=2", "Content-Type: image/png" + noCache, "\x89PNG"},
      {kOrigin + "app/settings", "Content-Type: text/html; charset=utf-8" + noCache, "<!doctype html>"},
  };
  for (const TCase& c : cases) {
    const TWVWebResourceResponseRef response = FWeb->Request(c.Url);
    ASSERT_TRUE(response) << c.Url;
    EXPECT_EQ(response->StatusCode, 200);
    EXPECT_EQ(response->ReasonPhrase, "OK");
    EXPECT_EQ(response->Headers, c.Headers) << c.Url;
    // rfind with position 0 matches only at the very start, so a result of 0 means the body begins
    // with the expected text. An empty text matches any body.
    EXPECT_EQ(std::string(response->Content.begin(), response->Content.end()).rfind(c.BodyStart, 0), 0u) << c.Url;
  }
  EXPECT_FALSE(FWeb->Request("https://elsewhere.invalid/index.html")) << "other origins are not answered";
}

TEST_F(MainFormWebViewTest, ResponseThatCannotBeMadeIsTracedWithCodeAndUrl) {
  auto form = ShowCreated();
  // The bundle has the file, but the runtime cannot build the response object. The request then
  // goes unanswered, and the trace must name the address as well as the code.
  FWeb->ResponseFailure = static_cast<TWVResult>(0x8007000Eu);
  EXPECT_FALSE(FWeb->Request(kOrigin + "js/app.js"));
  EXPECT_TRUE(Traced("CreateWebResourceResponse(200) 失败：0x8007000E, url=" + kOrigin + "js/app.js"));
}

// ---- the message channel

TEST_F(MainFormWebViewTest, ObjectAndStringMessagesGetTheSameReplyAndTheFirstHidesTheOverlay) {
  auto form = ShowCreated();
  ASSERT_TRUE(OverlayShown());
  // The source is a page below the origin, not the origin itself: a message counts as the page's
  // own wherever under the origin it comes from.
  FWeb->PostFromPage(kRequest, kOrigin + "index.html");
  EXPECT_FALSE(OverlayShown());
  // The same request posted as a string: a JSON string literal.
  FWeb->PostFromPage(R"("{\"type\":\"image_save\",\"requestId\":\"r1\",\"imageData\":\"\"}")", kOrigin);
  ASSERT_EQ(Browser().Posted.size(), 2u);
  // Both forms must end in the same reply, so the string form has to be unwrapped to the very JSON
  // text that the object form delivers.
  EXPECT_EQ(Browser().Posted[0], Browser().Posted[1]);
  EXPECT_NE(Browser().Posted[0].find(R"("type":"image_save_response","requestId":"r1","ok":false)"), std::string::npos);
  // Not JSON once unwrapped (an escaped line break stays escaped): no reply.
  FWeb->PostFromPage(R"("{\n\"type\":\"image_save\"}")", kOrigin);
  EXPECT_EQ(Browser().Posted.size(), 2u);
}

TEST_F(MainFormWebViewTest, AMessageOver64MiBIsDroppedUnreadWithATraceLine) {
  auto form = ShowCreated();
  const std::string head = R"({"type":"image_save","requestId":"r1","fileName":"x.png","imageData":"data:,)";
  const std::string tail = "\"}";
  const size_t limit = size_t{64} << 20;
  // The filler makes up the difference, so the message is exactly 64 × 1048576 = 67108864 bytes
  // long. The limit is inclusive: this size is still read and answered.
  std::string message = head + std::string(limit - head.size() - tail.size(), '!') + tail;  // exactly the limit
  ASSERT_EQ(message.size(), limit);
  FWeb->PostFromPage(message, kOrigin);
  EXPECT_EQ(FWeb->MessageReads, 1u);
  ASSERT_EQ(Browser().Posted.size(), 1u) << "a message of the limit itself is handled";
  // One more byte inside the image data keeps the JSON well formed, so the length alone, now
  // 67108865 bytes, decides that the message is dropped. That number is also the one in the trace
  // line.
  message.insert(head.size(), "!");
  FWeb->PostFromPage(message, kOrigin);
  EXPECT_EQ(FWeb->MessageReads, 1u) << "the larger one is never read";
  EXPECT_EQ(Browser().Posted.size(), 1u);
  EXPECT_TRUE(Traced("已丢弃过大的网页消息：超过 64 MiB 上限（至少 " + std::to_string(limit + 1) + " 字节）"));
}

TEST_F(MainFormWebViewTest, MessagesFromAnotherOriginAreDroppedUnread) {
  auto form = ShowCreated();
  FWeb->PostFromPage(kRequest, "https://evil.invalid/");
  // A message without a source address is treated like one from a foreign origin, not like one
  // from the page.
  FWeb->PostFromPage(kRequest, "");
  EXPECT_TRUE(Browser().Posted.empty());
  EXPECT_TRUE(OverlayShown()) << "a foreign message does not count as the page's first";
  EXPECT_TRUE(Traced("已丢弃来源不可信的网页消息：https://evil.invalid/"));
}

TEST_F(MainFormWebViewTest, RepliesWaitForTheController) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  // The page's first message takes the overlay away even though its reply cannot be posted yet:
  // the two effects do not depend on each other.
  FWeb->PostFromPage(kRequest, kOrigin);  // handled, but no reply before OnAfterCreated
  EXPECT_TRUE(Browser().Posted.empty());
  EXPECT_FALSE(OverlayShown());
}

TEST_F(MainFormWebViewTest, TopLevelNavigationStaysOnTheVirtualOrigin) {
  auto form = ShowCreated();
  TWVBrowser& browser = *Browser().Browser;
  std::string upperHost = kOrigin;
  // Starts behind "://", so the scheme keeps its letters and the host is turned to upper case.
  for (size_t i = upperHost.find("://") + 3; i < upperHost.size(); ++i)
    upperHost[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperHost[i])));
  for (const auto& [uri, refused] : std::vector<std::pair<std::string, bool>>{
           {kOrigin + "other.html", false},
           {upperHost + "other.html", false},  // the host in other letters is the same origin
           {"https://example.com/", true},
           {"about:blank", true},
           {"about:srcdoc", true},
           {"blob:" + kOrigin.substr(0, kOrigin.size() - 1) + "/0b7c", true},  // a document the page made itself
           {"data:text/html,<p>x", true},
           {"javascript:alert(1)", true},
           {kOrigin.substr(0, kOrigin.size() - 1) + ".evil.example/", true}}) {
    // Cancel starts as false, so a true value afterwards was set by the host's handler. The last
    // address of the list begins with the origin's scheme and host but continues into another host
    // name, so a comparison that ignores the closing slash would wrongly let it through.
    TWVNavigationStartingArgs args{uri, false};
    browser.OnNavigationStarting(browser, args);
    EXPECT_EQ(args.Cancel, refused) << uri;
  }
  EXPECT_TRUE(Traced("已拒绝离开虚拟源的顶层导航：https://example.com/"));
  EXPECT_TRUE(Traced("已拒绝离开虚拟源的顶层导航：about:blank"));
}

TEST_F(MainFormWebViewTest, NewWindowsAreRefusedAndTheBrowserStaysAlone) {
  auto form = ShowCreated();
  for (const std::string& uri : {kOrigin + "other.html", std::string("https://example.com/")}) {
    // Handled tells the runtime that the host has dealt with the request, so it opens no window of
    // its own. This holds for addresses under the origin too, and the existing page is not sent
    // there instead.
    const TWVNewWindowRequestedArgs args = FWeb->RequestNewWindow(uri);
    EXPECT_TRUE(args.Handled) << uri;
    EXPECT_TRUE(Traced("已拒绝网页打开新窗口：" + uri));
  }
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
}

// ---- recovery when the browser's processes fail

TEST_F(MainFormWebViewTest, LostPageProcessShowsTheOverlayAndReloadsTheEntryPage) {
  auto form = ShowCreated();
  FWeb->PostFromPage(kRequest, kOrigin);
  ASSERT_FALSE(OverlayShown());
  // (A hang is not a lost page: it has a grace period, see MainFormRecoveryTest.)
  for (int round = 0; round < 2; ++round) {
    // Two failures stay below the limit of three within a minute, so both rounds recover. Each
    // adds one navigation in the same browser: the first load plus two reloads gives the three
    // counted below.
    FWeb->RaiseProcessFailed(TWVProcessFailedKind::RenderProcessExited);
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(Browser().Navigations.back(), kOrigin);
    // The reloaded page's first message takes the overlay away, as at start.
    FWeb->PostFromPage(kRequest, kOrigin);
    EXPECT_FALSE(OverlayShown());
  }
  EXPECT_EQ(Browser().Navigations.size(), 3u);
  EXPECT_EQ(Browser().DocumentCreatedScripts.size(), 1u) << "the listener stays registered";
  EXPECT_TRUE(Traced("OnBrowserProcessFailed：RENDER_PROCESS_EXITED"));
  EXPECT_TRUE(Traced("加载遮罩已显示，原因=OnBrowserProcessFailed: 页面进程已失效"));
  EXPECT_TRUE(FUi->MessageBoxes.empty());
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
}

TEST_F(MainFormWebViewTest, FrameAndHelperProcessFailuresLeaveThePageAlone) {
  auto form = ShowCreated();
  FWeb->PostFromPage(kRequest, kOrigin);
  // Three rounds of two kinds make six failures at one scripted instant, twice the number that
  // would end recovery if they were counted.
  for (int round = 0; round < 3; ++round)
    for (const auto kind : {TWVProcessFailedKind::FrameRenderProcessExited, TWVProcessFailedKind::Other})
      FWeb->RaiseProcessFailed(kind);
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(Browser().Navigations.size(), 1u);
  EXPECT_TRUE(FUi->MessageBoxes.empty()) << "they do not count towards giving up";
  EXPECT_TRUE(Traced("OnBrowserProcessFailed：FRAME_RENDER_PROCESS_EXITED"));
  EXPECT_TRUE(Traced("OnBrowserProcessFailed：OTHER"));
}

TEST_F(MainFormWebViewTest, LostBrowserProcessIsReplacedByANewBrowserFromANewEnvironment) {
  auto form = ShowCreated();
  FWeb->PostFromPage(kRequest, kOrigin);
  FWeb->RaiseProcessFailed(TWVProcessFailedKind::BrowserProcessExited);
  EXPECT_TRUE(OverlayShown());
  // The host is still inside the failed browser's event at this point. Freeing the browser here
  // would destroy the object whose handler is running, so the replacement is left to the message
  // loop.
  EXPECT_NE(FWeb->Browsers[0]->Browser, nullptr) << "the failed browser outlives its own event";
  FUi->AdvanceTime(50);
  EXPECT_EQ(FWeb->Browsers[0]->Browser, nullptr) << "the dead controller is closed";
  ASSERT_EQ(FWeb->Loaders.size(), 2u);
  EXPECT_EQ(FWeb->Loaders[1]->StartCount, 1);
  EXPECT_EQ(GlobalWebView2Loader, FWeb->Loaders[1]->Loader);
  ASSERT_EQ(FWeb->Browsers.size(), 2u);
  EXPECT_EQ(FWeb->WindowParents.size(), 1u) << "the window parent takes the new browser";
  EXPECT_EQ(Browser().CreatedWith, &FWeb->Environment());

  // The new browser starts with nothing from the old one: filter, listener and navigation all have
  // to be set up again. The index 1 in the calls below addresses this second browser.
  FWeb->RaiseAfterCreated(1);
  EXPECT_EQ(Browser().Filters, std::vector<std::string>{kOrigin + "*"});
  EXPECT_EQ(Browser().DocumentCreatedScripts, std::vector<std::string>{kSystemResumeListenerScript});
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  EXPECT_TRUE(FWeb->Request(kOrigin, 1)) << "the new browser is served from the bundle";
  FWeb->PostFromPage(kRequest, kOrigin, 1);
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(Browser().Posted.size(), 1u);
  EXPECT_TRUE(FUi->MessageBoxes.empty());
}

// After a lost browser process the new environment is made only once every process of
// the old browser has ended (else it may join the dying browser), or after 5 s at most.
TEST_F(MainFormWebViewTest, NewEnvironmentWaitsForTheOldBrowsersEnd) {
  struct TCase {
    const char* Name;
    uint32_t EndsAfterMs;  // 0: never reported
    // The upper bounds leave 100 ms for the host to notice the end or the expired time.
    uint32_t MinWaitMs, MaxWaitMs;
  };
  const TCase cases[] = {
      {"the end reported after 1.2 s", 1200, 1200, 1300},
      {"no end reported: 5 s at most", 0, 5000, 5100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Stops the scripted runtime from reporting the end of the old processes by itself. The test
    // then decides when, or whether, the report comes.
    FWeb->BrowserProcessExitReported = false;
    auto form = ShowCreated();
    FWeb->PostFromPage(kRequest, kOrigin, FWeb->Browsers.size() - 1);
    // Loaders and browsers of the first case are still in the lists during the second, so the
    // counts are compared with the values taken here.
    const size_t loaders = FWeb->Loaders.size();
    TestSupport::TScriptedLoader& old = *FWeb->Loaders.back();
    const size_t browser = FWeb->Browsers.size() - 1;
    FWeb->RaiseProcessFailed(TWVProcessFailedKind::BrowserProcessExited, browser);
    uint32_t waited = 0;
    while (FWeb->Loaders.size() == loaders && waited < 10000) {
      // Sets the report once 1200 ms have passed; the step that follows gives the host its first
      // chance to see it. In the other case the flag stays false and the host's own limit must end
      // the wait.
      if (c.EndsAfterMs != 0 && waited == c.EndsAfterMs) old.BrowserProcessExited = true;
      FUi->AdvanceTime(10);
      waited += 10;
    }
    EXPECT_EQ(FWeb->Browsers[browser]->Browser, nullptr) << "the dead controller is closed at once";
    EXPECT_GE(waited, c.MinWaitMs);
    EXPECT_LE(waited, c.MaxWaitMs);
    ASSERT_EQ(FWeb->Loaders.size(), loaders + 1);
    EXPECT_EQ(old.Loader, nullptr) << "the old environment went before the new one came";
    FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
    EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  }
}

TEST_F(MainFormWebViewTest, ThirdFailureWithinAMinuteStopsRecoveryAndTellsTheUser) {
  const std::string kGaveUp = "WebView 恢复：60 秒内已失败 3 次，停止恢复，请用户重新启动程序。";
  const auto render = TWVProcessFailedKind::RenderProcessExited;
  struct TFailure {
    TWVProcessFailedKind Kind;
    uint32_t Tick;
  };
  struct TCase {
    const char* Name;
    std::vector<TFailure> Failures;
    // With the third failure in a minute the host gives up instead of recovering, so three
    // failures in quick succession count as 2 recoveries here, while three that are spread out
    // count as 3.
    size_t Recovered;  // reloads and new browsers before the host gave up, or in all
    bool GivesUp;
  };
  // A failure stops counting once it is 60000 ms old: 60999 - 1000 = 59999 still counts, 61000 -
  // 1000 = 60000 no longer does. Across the wrap the unsigned difference 0x1000 - 0xFFFFF000 is
  // 0x2000, or 8192 ms, so those three fall within the minute. In the last case the older failures
  // have aged out by 200000, but giving up is final for the window.
  const TCase cases[] = {
      {"three at once", {{render, 1000}, {render, 1000}, {render, 1000}}, 2, true},
      {"third just inside the minute", {{render, 1000}, {render, 30000}, {render, 60999}}, 2, true},
      {"first ages out", {{render, 1000}, {render, 30000}, {render, 61000}}, 3, false},
      {"spread out", {{render, 1000}, {render, 70000}, {render, 140000}, {render, 210000}}, 4, false},
      {"across a tick wrap", {{render, 0xFFFFF000u}, {render, 0x00000100u}, {render, 0x00001000u}}, 2, true},
      {"browser kinds count too",
       {{TWVProcessFailedKind::BrowserProcessExited, 1000}, {render, 2000}, {render, 3000}}, 2, true},
      {"after giving up, nothing more", {{render, 1000}, {render, 1000}, {render, 1000}, {render, 200000}}, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FUi->MessageBoxes.clear();
    // A new window starts with an empty failure record, so the failures of the previous case have
    // no effect on this one.
    auto form = ShowCreated();
    const size_t givenUpBefore = CountTraced(kGaveUp);
    size_t recovered = 0;
    for (const TFailure& failure : c.Failures) {
      // The clock is set outright and not advanced, so each failure falls on the tick given in the
      // case, whatever time the recovery before it used up.
      FUi->Tick = failure.Tick;
      const size_t browsers = FWeb->Browsers.size();
      const size_t navigations = Browser().Navigations.size();
      FWeb->RaiseProcessFailed(failure.Kind, FWeb->Browsers.size() - 1);
      FUi->AdvanceTime(50);
      // Recovery takes one of two forms. A lost browser process yields a new browser, whose
      // controller must be reported before it navigates; a lost page process yields one more
      // navigation in the same browser.
      if (FWeb->Browsers.size() > browsers) {
        FWeb->RaiseAfterCreated(FWeb->Browsers.size() - 1);
        ++recovered;
      } else if (Browser().Navigations.size() > navigations) {
        ++recovered;
      }
    }
    EXPECT_EQ(recovered, c.Recovered);
    EXPECT_EQ(CountTraced(kGaveUp), givenUpBefore + (c.GivesUp ? 1 : 0));
    if (c.GivesUp)
      EXPECT_EQ(FUi->MessageBoxes, std::vector<std::string>{Text("err.webview_crashed")});
    else
      EXPECT_TRUE(FUi->MessageBoxes.empty());
    EXPECT_TRUE(form->Visible()) << "the window stays";
  }
}

// ---- the resume notice

TEST_F(MainFormWebViewTest, ResumeRaisesTheEventInThePageAboutOneSecondLater) {
  auto form = ShowCreated();
  // The suspend event is answered with 1 like the others but must not schedule a notice; the
  // missing trace line shows that.
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMSUSPEND), 1);
  EXPECT_FALSE(Traced("检测到系统休眠恢复事件，准备调用前端 handleSystemResume。"));
  const auto start = std::chrono::steady_clock::now();
  // The two resume events are handled independently: each schedules a notice of its own, so the
  // script is expected twice and not merged into one.
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), 1);
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC), 1);
  // The delay runs on the real clock, and the notices arrive through the message loop. The loop
  // therefore has to be pumped; advancing the scripted time is not what this test relies on.
  ASSERT_TRUE(PumpUntil([&] { return Browser().Scripts.size() >= 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(Browser().Scripts[0], kSystemResumeDispatchScript);
  EXPECT_EQ(Browser().Scripts[1], kSystemResumeDispatchScript);
  const auto traces = Traces();
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "系统恢复：已执行 JavaScript 触发 pcSystemResume 事件"), 2);
}

TEST_F(MainFormWebViewTest, ResumeBeforeTheControllerIsSkipped) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  // The check for the controller is made when the notice is due, not when the event arrives, so
  // the test has to wait for the trace line before it can tell that no script was run.
  ASSERT_TRUE(PumpUntil([&] { return Traced("系统恢复：WebView 尚未初始化完成，跳过 handleSystemResume 调用。"); }));
  EXPECT_TRUE(Browser().Scripts.empty());
}

TEST_F(MainFormWebViewTest, NoticeDueAfterTheWindowClosedTouchesNothing) {
  auto form = ShowCreated();
  form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  // The window is destroyed while the notice is still pending. The notice must not reach into the
  // freed form when its time comes.
  form.reset();
  const size_t lines = Traces().size();
  // 1200 ms is longer than the delay of about one second, so the notice has fallen due by now. The
  // pump afterwards runs whatever was queued, and an unchanged number of traces shows that the
  // host did nothing with it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  PumpFor(300);
  EXPECT_EQ(Traces().size(), lines);
}

}  // namespace
