// The main window's web view on the scripted backends: start-up and its failures,
// serving the bundle, the message channel and the resume notice. The program's
// bundle here is the bundle tests' front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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
const std::string kOrigin(Platform::kVirtualOrigin);
// A request the bridge answers (with a failure reply), without touching any file.
const std::string kRequest = R"({"type":"image_save","requestId":"r1","imageData":""})";

class MainFormWebViewTest : public ::testing::Test {
 protected:
  MainFormWebViewTest() {
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, FData.Path());
  }
  ~MainFormWebViewTest() override { Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt); }

  std::vector<std::string> Traces() const {
    std::vector<std::string> messages;
    for (const std::string& line : FCapture.Lines()) messages.push_back(line.size() > 26 ? line.substr(26) : line);
    return messages;
  }
  bool Traced(const std::string& message) const {
    const auto traces = Traces();
    return std::find(traces.begin(), traces.end(), message) != traces.end();
  }
  size_t IndexOf(const std::string& message) const {
    const auto traces = Traces();
    return static_cast<size_t>(std::find(traces.begin(), traces.end(), message) - traces.begin());
  }
  std::string Text(const char* key) const { return TranslateUiText("en", key); }

  // Shows a fresh window whose browser reports its controller.
  std::unique_ptr<TMainForm> ShowCreated() {
    auto form = std::make_unique<TMainForm>(nullptr);
    form->Show();
    FWeb->RaiseAfterCreated();
    return form;
  }
  TestSupport::TScriptedBrowser& Browser() { return *FWeb->Browsers.back(); }
  bool OverlayShown() const { return !FUi->Live(TestSupport::TScriptedControl::TKind::Panel).empty(); }

  TestSupport::TTempFolder FData;
  TestSupport::TScriptedUi FUi;
  TestSupport::TScriptedWebView FWeb;
  TestSupport::TDebugCapture FCapture;
};

// ---- start-up

TEST_F(MainFormWebViewTest, EarlyLoaderIsReusedWithoutWaitingAndTheBrowserIsCreated) {
  auto form = std::make_unique<TMainForm>(nullptr);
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
  form->Hide();
  form->Show();
  EXPECT_EQ(Traces().size(), lines + 1);
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
  form.reset();
  EXPECT_EQ(GlobalWebView2Loader, nullptr);
}

TEST_F(MainFormWebViewTest, LoaderErrorIsShownAndTheNextShowTriesAgain) {
  FWeb->LoaderOutcome = Outcome::FailAtStart;
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.loader_init") + "runtime missing");
  EXPECT_TRUE(Traced("WebView 初始化：Loader 初始化失败：runtime missing"));
  EXPECT_TRUE(FWeb->Browsers.empty());
  EXPECT_TRUE(OverlayShown()) << "the overlay stays on failure";
  form->Hide();
  form->Show();
  EXPECT_EQ(FUi->MessageBoxes.size(), 2u);
  EXPECT_EQ(FWeb->Loaders.size(), 1u) << "the same loader is asked again";
}

TEST_F(MainFormWebViewTest, LoaderThatNeverAnswersTimesOutAfterFiveSeconds) {
  FWeb->LoaderOutcome = Outcome::Never;
  auto form = std::make_unique<TMainForm>(nullptr);
  const auto start = std::chrono::steady_clock::now();
  form->Show();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.loader_timeout"));
  EXPECT_TRUE(Traced("WebView 初始化：Loader 初始化超时（5秒）。"));
  EXPECT_TRUE(FWeb->Browsers.empty());
}

TEST_F(MainFormWebViewTest, EarlyStartFailureLeavesTheLoaderToShowWhichNeedsTheCacheFolder) {
  FWeb->LoaderCreateFailures = 1;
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
  EXPECT_EQ(FWeb->Loaders[0]->StartCount, 0);

  // Once the folder can be made, the next show starts a loader of its own.
  std::remove(FData.Join("Tuvarin").c_str());
  form->Hide();
  form->Show();
  EXPECT_TRUE(Traced("WebView 初始化：Loader 在 DoShow 时创建并启动（构造函数未提前启动）。"));
  EXPECT_EQ(FWeb->Browsers.size(), 1u);
}

TEST_F(MainFormWebViewTest, CreateBrowserRefusedIsShownAfterItsTrace) {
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
  FWeb->RaiseInitializationError(static_cast<TWVResult>(0x80070005u), "denied");
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.webview_init") + "denied (0x80070005)");
  EXPECT_TRUE(Traced("OnBrowserInitializationError：denied (0x80070005)"));
}

TEST_F(MainFormWebViewTest, AfterCreatedLoadsTheBundleFiltersNavigatesAndInstallsTheListener) {
  auto form = ShowCreated();
  EXPECT_TRUE(FUi->MessageBoxes.empty());
  EXPECT_EQ(Browser().Filters, std::vector<std::string>{kOrigin + "*"});
  EXPECT_EQ(Browser().Navigations, std::vector<std::string>{kOrigin});
  ASSERT_EQ(Browser().Scripts.size(), 1u);
  EXPECT_EQ(Browser().Scripts[0], kSystemResumeListenerScript);
  const std::vector<std::string> order = {"OnBrowserAfterCreated 触发：WebView 控制器创建完成。",
                                          "开始加载 Web 内存资源包（资源读取/校验/解压）。",
                                          "Web 内存资源包加载完成。",
                                          "WebResourceRequested 过滤器安装成功：" + kOrigin + "*",
                                          "入口 URL 决策：使用内存资源包入口=" + kOrigin,
                                          "准备直接加载入口页：" + kOrigin,
                                          "注入系统恢复监听器：JavaScript 代码已提交执行"};
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(IndexOf(order[i - 1]), IndexOf(order[i])) << order[i];
}

TEST_F(MainFormWebViewTest, RefusedFilterEndsTheSequenceWithTheNavigateBox) {
  FWeb->FilterSucceeds = false;
  auto form = ShowCreated();
  ASSERT_EQ(FUi->MessageBoxes.size(), 1u);
  EXPECT_EQ(FUi->MessageBoxes[0], Text("err.navigate_entry") + "AddWebResourceRequestedFilter 失败：返回 False");
  EXPECT_TRUE(Traced("加载入口 URL 异常：AddWebResourceRequestedFilter 失败：返回 False"));
  EXPECT_TRUE(Browser().Navigations.empty());
  EXPECT_TRUE(Browser().Scripts.empty());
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
    EXPECT_EQ(std::string(response->Content.begin(), response->Content.end()).rfind(c.BodyStart, 0), 0u) << c.Url;
  }
  EXPECT_FALSE(FWeb->Request("https://elsewhere.invalid/index.html")) << "other origins are not answered";
}

TEST_F(MainFormWebViewTest, ResponseThatCannotBeMadeIsTracedWithCodeAndUrl) {
  auto form = ShowCreated();
  FWeb->ResponseFailure = static_cast<TWVResult>(0x8007000Eu);
  EXPECT_FALSE(FWeb->Request(kOrigin + "js/app.js"));
  EXPECT_TRUE(Traced("CreateWebResourceResponse(200) 失败：0x8007000E, url=" + kOrigin + "js/app.js"));
}

// ---- the message channel

TEST_F(MainFormWebViewTest, ObjectAndStringMessagesGetTheSameReplyAndTheFirstHidesTheOverlay) {
  auto form = ShowCreated();
  ASSERT_TRUE(OverlayShown());
  FWeb->PostFromPage(kRequest, kOrigin + "index.html");
  EXPECT_FALSE(OverlayShown());
  // The same request posted as a string: a JSON string literal.
  FWeb->PostFromPage(R"("{\"type\":\"image_save\",\"requestId\":\"r1\",\"imageData\":\"\"}")", kOrigin);
  ASSERT_EQ(Browser().Posted.size(), 2u);
  EXPECT_EQ(Browser().Posted[0], Browser().Posted[1]);
  EXPECT_NE(Browser().Posted[0].find(R"("type":"image_save_response","requestId":"r1","ok":false)"), std::string::npos);
  // Not JSON once unwrapped (an escaped line break stays escaped): no reply.
  FWeb->PostFromPage(R"("{\n\"type\":\"image_save\"}")", kOrigin);
  EXPECT_EQ(Browser().Posted.size(), 2u);
}

TEST_F(MainFormWebViewTest, MessagesFromAnotherOriginAreDroppedUnread) {
  auto form = ShowCreated();
  FWeb->PostFromPage(kRequest, "https://evil.invalid/");
  FWeb->PostFromPage(kRequest, "");
  EXPECT_TRUE(Browser().Posted.empty());
  EXPECT_TRUE(OverlayShown()) << "a foreign message does not count as the page's first";
  EXPECT_TRUE(Traced("已丢弃来源不可信的网页消息：https://evil.invalid/"));
}

TEST_F(MainFormWebViewTest, RepliesWaitForTheController) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  FWeb->PostFromPage(kRequest, kOrigin);  // handled, but no reply before OnAfterCreated
  EXPECT_TRUE(Browser().Posted.empty());
  EXPECT_FALSE(OverlayShown());
}

TEST_F(MainFormWebViewTest, TopLevelNavigationStaysOnTheVirtualOrigin) {
  auto form = ShowCreated();
  TWVBrowser& browser = *Browser().Browser;
  std::string upperHost = kOrigin;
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
    TWVNavigationStartingArgs args{uri, false};
    browser.OnNavigationStarting(browser, args);
    EXPECT_EQ(args.Cancel, refused) << uri;
  }
  EXPECT_TRUE(Traced("已拒绝离开虚拟源的顶层导航：https://example.com/"));
  EXPECT_TRUE(Traced("已拒绝离开虚拟源的顶层导航：about:blank"));
}

// ---- the resume notice

TEST_F(MainFormWebViewTest, ResumeRaisesTheEventInThePageAboutOneSecondLater) {
  auto form = ShowCreated();
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMSUSPEND), 1);
  EXPECT_FALSE(Traced("检测到系统休眠恢复事件，准备调用前端 handleSystemResume。"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), 1);
  EXPECT_EQ(form->Perform(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC), 1);
  ASSERT_TRUE(PumpUntil([&] { return Browser().Scripts.size() >= 3; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(Browser().Scripts[1], kSystemResumeDispatchScript);
  EXPECT_EQ(Browser().Scripts[2], kSystemResumeDispatchScript);
  const auto traces = Traces();
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "系统恢复：已执行 JavaScript 触发 pcSystemResume 事件"), 2);
}

TEST_F(MainFormWebViewTest, ResumeBeforeTheControllerIsSkipped) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  ASSERT_TRUE(PumpUntil([&] { return Traced("系统恢复：WebView 尚未初始化完成，跳过 handleSystemResume 调用。"); }));
  EXPECT_TRUE(Browser().Scripts.empty());
}

TEST_F(MainFormWebViewTest, NoticeDueAfterTheWindowClosedTouchesNothing) {
  auto form = ShowCreated();
  form->Perform(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
  form.reset();
  const size_t lines = Traces().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  PumpFor(300);
  EXPECT_EQ(Traces().size(), lines);
}

}  // namespace
