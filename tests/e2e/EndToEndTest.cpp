// The program end to end on the real WebKitGTK, with the test front end as its bundle:
// serving, the bridge, the overlay, the sender check, navigation and the resume notice
// from a stand-in logind on a private system bus, recovery of the page's process and
// the refusal of new windows.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "app/URecoveryPolicy.h"
#include "bridge/UJson.h"
#include "common/TextUtil.h"
#include "platform/FileSystem.h"
#include "platform/VirtualOrigin.h"
#include "tests/e2e/E2EHarness.h"
#include "tests/e2e/LocalServer.h"
#include "tests/platform/linux/PrivateBusMain.h"

namespace {

TestSupport::TPrivateBus* gBus = nullptr;

class EndToEnd : public ::testing::Test {
 protected:
  // Waits for the page's script to finish and reads what it saw.
  rapidjson::Document PageState() {
    EXPECT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__e2e && window.__e2e.done)") == "true"; }));
    rapidjson::Document state;
    state.Parse(FWindow.Evaluate("JSON.stringify(window.__e2e)").c_str());
    EXPECT_TRUE(state.IsObject());
    return state;
  }
  E2E::TProgramWindow FWindow;
};

std::string Member(const rapidjson::Value& object, const char* name) {
  const auto found = object.FindMember(name);
  if (found == object.MemberEnd()) return "<absent>";
  if (found->value.IsString()) return found->value.GetString();
  if (found->value.IsNull()) return "<null>";
  if (found->value.IsBool()) return found->value.GetBool() ? "true" : "false";
  if (found->value.IsInt64()) return std::to_string(found->value.GetInt64());
  return "<other>";
}

TEST_F(EndToEnd, ThePageIsServedFromTheBundleAndItsRequestsAreAnswered) {
  const rapidjson::Document state = PageState();

  // The overlay went at the page's first message.
  EXPECT_TRUE(FWindow.Traced("加载遮罩已隐藏，耗时="));
  EXPECT_TRUE(FWindow.Traced("原因=OnBrowserWebMessageReceived: 收到前端消息"));

  const auto& resources = state["resources"];
  struct TExpected {
    const char* Path;
    const char* Type;
    bool IsIndex;
  };
  const TExpected expected[] = {
      {"css/e2e.css", "text/css; charset=utf-8", false},
      {"js/e2e.js", "application/javascript; charset=utf-8", false},
      {"img/logo.svg", "image/svg+xml", false},
      {"fonts/console-mono.ttf", "font/ttf", false},
      {"no/such/page", "text/html; charset=utf-8", true},   // a missing path gets index.html
      {"missing.js", "text/html; charset=utf-8", true},     // also for a script name
  };
  for (const TExpected& e : expected) {
    ASSERT_TRUE(resources.HasMember(e.Path)) << e.Path;
    const auto& resource = resources[e.Path];
    EXPECT_EQ(Member(resource, "status"), "200") << e.Path << " " << Member(resource, "error");
    EXPECT_EQ(Member(resource, "type"), e.Type) << e.Path;
    EXPECT_EQ(Member(resource, "cache"), "no-store, no-cache, must-revalidate") << e.Path;
    EXPECT_EQ(Member(resource, "isIndex"), e.IsIndex ? "true" : "false") << e.Path;
  }

  // The screenshot was answered and is in its album.
  const auto& replies = state["replies"];
  ASSERT_TRUE(replies.HasMember("shot"));
  EXPECT_EQ(Member(replies["shot"], "ok"), "true");
  const std::string shot = Platform::JoinPath(Platform::JoinPath(FWindow.Pictures(), "E2E Album"), "e2e_shot.png");
  EXPECT_EQ(Member(replies["shot"], "filePath"), shot);
  EXPECT_TRUE(Platform::FileExists(shot));

  // The alarm photo lies beside the executable.
  ASSERT_TRUE(replies.HasMember("photo"));
  EXPECT_EQ(Member(replies["photo"], "ok"), "true");
  const std::string path = Member(replies["photo"], "filePath");
  EXPECT_EQ(Platform::ExtractFileDir(path), Platform::JoinPath(Platform::GetExecutableFolder(), "alarm_photos"));
  EXPECT_TRUE(Platform::FileExists(path));
}

TEST_F(EndToEnd, AFrameOfAnotherOriginGetsNoReply) {
  const rapidjson::Document state = PageState();
  EXPECT_EQ(Member(state, "frame"), "no api,parent blocked,no handler");
  EXPECT_FALSE(state["replies"].HasMember("frame"));
  EXPECT_EQ(FWindow.CountTraced("[WEBVIEW_BRIDGE] 收到消息类型: image_save"), 1u) << "only the page's own request";
}

// Every way a page can take its document elsewhere is refused before anything is
// fetched, with the refusal's trace line; the page stays and still answers the bridge.
TEST_F(EndToEnd, TheDocumentCannotLeaveTheVirtualOrigin) {
  E2E::TLocalServer server;
  ASSERT_TRUE(server.Listening());
  PageState();
  const std::string http = server.Url();
  const std::string navigation = "已拒绝离开虚拟源的顶层导航：";
  struct TAttempt {
    std::string Script;
    std::string Traced;  // the start of the refusal's trace line
  };
  const TAttempt attempts[] = {
      {"location.href = '" + http + "leak?x=1'", navigation + http + "leak?x=1"},
      {"location.replace('about:blank')", navigation + "about:blank"},
      {"location.href = URL.createObjectURL(new Blob(['<p>blob</p>'], {type: 'text/html'}))",
       navigation + "blob:" + std::string(Platform::kVirtualOrigin).substr(0, std::string(Platform::kVirtualOrigin).size() - 1)},
      {"location.href = 'data:text/html,<p>data</p>'", navigation + "data:text/html,"},
      {"const f = document.createElement('form'); f.action = '" + http + "form'; f.innerHTML = '<input name=q value=1>';"
       " document.body.appendChild(f); f.submit()",
       navigation + http + "form?q=1"},
      {"const f = document.createElement('form'); f.action = '" + http + "post'; f.method = 'post';"
       " document.body.appendChild(f); f.submit()",
       navigation + http + "post"},
      {"const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=" + http + "meta';"
       " document.head.appendChild(m)",
       navigation + http + "meta"},
      // window.open asks for a window before any navigation: no window is ever given.
      {"window.open('" + http + "open')", "已拒绝网页打开新窗口：" + http + "open"},
      // A link into a new window is a navigation first, refused as any other.
      {"const a = document.createElement('a'); a.href = '" + http + "blank'; a.target = '_blank';"
       " document.body.appendChild(a); a.click()",
       navigation + http + "blank"},
  };
  int asked = 0;
  for (const TAttempt& attempt : attempts) {
    const size_t before = FWindow.CountTraced(attempt.Traced);
    FWindow.Evaluate("(() => { " + attempt.Script + " })(); 'tried'");
    EXPECT_TRUE(E2E::PumpUntil([&] { return FWindow.CountTraced(attempt.Traced) > before; })) << attempt.Script;

    const std::string id = "after-" + std::to_string(++asked);
    FWindow.Evaluate("window.__e2e.ask('alarm_photo_list', {}, '" + id + "'); 'asked'");
    EXPECT_TRUE(E2E::PumpUntil([&] {
      return FWindow.Evaluate("String(!!(window.__e2e && window.__e2e.replies['" + id + "']))") == "true";
    })) << "no bridge reply after: " << attempt.Script;
    EXPECT_EQ(FWindow.Evaluate("location.href"), std::string(Platform::kVirtualOrigin)) << attempt.Script;
    EXPECT_EQ(FWindow.Evaluate("document.getElementById('marker').textContent"), "e2e front end") << attempt.Script;
    EXPECT_EQ(FWindow.CountTraced(attempt.Traced), before + 1) << "asked once: " << attempt.Script;
    EXPECT_TRUE(server.Requests().empty()) << "reached the server: " << server.Requests().front() << " after "
                                           << attempt.Script;
  }

  // Bare connections without a request (a preconnect) leak nothing; they are shown.
  std::cout << "connections without a request: " << server.Connections() << "\n";

  // The server was there to be reached: an image from it (no navigation) arrives.
  FWindow.Evaluate("new Image().src = '" + http + "probe.png'; 'loading'");
  EXPECT_TRUE(E2E::PumpUntil([&] { return !server.Requests().empty(); }));
  if (!server.Requests().empty()) {
    EXPECT_EQ(server.Requests().front().rfind("GET /probe.png ", 0), 0u) << server.Requests().front();
  }
}

// The machine's files are out of the page's reach: a file:// image, script, style
// sheet, fetch and frame all fail, though the files are there to be read.
TEST_F(EndToEnd, ThePageReachesNoLocalFiles) {
  TestSupport::TTempFolder files;
  TestSupport::WriteText(files.Join("probe.svg"),
                         R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
  TestSupport::WriteText(files.Join("probe.js"), "window.__fileScriptRan = true;");
  TestSupport::WriteText(files.Join("probe.css"), "#marker { letter-spacing: 7px; }");
  TestSupport::WriteText(files.Join("probe.txt"), "local secret");
  TestSupport::WriteText(files.Join("probe.html"), "<script>parent.postMessage({fileFrame: 'loaded'}, '*')</script>");
  PageState();
  const std::string base = "file://" + files.Path() + "/";
  FWindow.Evaluate(R"((() => {
    const out = window.__fileProbe = {};
    const settle = (key, value) => { if (!(key in out)) out[key] = value; };
    window.addEventListener('message', (e) => { if (e.data && e.data.fileFrame) out.frameScript = 'ran'; });
    const image = new Image();
    image.onload = () => settle('image', 'loaded');
    image.onerror = () => settle('image', 'failed');
    image.src = ')" + base + R"(probe.svg';
    const script = document.createElement('script');
    script.onload = () => settle('script', 'loaded');
    script.onerror = () => settle('script', 'failed');
    script.src = ')" + base + R"(probe.js';
    document.head.appendChild(script);
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.onload = () => settle('sheet', 'loaded');
    sheet.onerror = () => settle('sheet', 'failed');
    sheet.href = ')" + base + R"(probe.css';
    document.head.appendChild(sheet);
    fetch(')" + base + R"(probe.txt').then((r) => r.text()).then((t) => settle('fetch', 'read: ' + t),
                                                             () => settle('fetch', 'failed'));
    const frame = document.createElement('iframe');
    frame.src = ')" + base + R"(probe.html';
    document.body.appendChild(frame);
    return 'probing';
  })())");
  ASSERT_TRUE(E2E::PumpUntil([&] {
    return FWindow.Evaluate("String(['image', 'script', 'sheet', 'fetch'].every((k) => k in window.__fileProbe))") ==
           "true";
  }));
  E2E::PumpFor(1500);  // time for the frame's script, had it loaded
  for (const char* key : {"image", "script", "sheet", "fetch"})
    EXPECT_EQ(FWindow.Evaluate(std::string("window.__fileProbe.") + key), "failed") << key;
  EXPECT_EQ(FWindow.Evaluate("String(window.__fileScriptRan)"), "undefined");
  EXPECT_EQ(FWindow.Evaluate("getComputedStyle(document.getElementById('marker')).letterSpacing"), "normal");
  EXPECT_EQ(FWindow.Evaluate("String(window.__fileProbe.frameScript)"), "undefined");
  // The page itself still works.
  EXPECT_EQ(FWindow.Evaluate("document.getElementById('marker').textContent"), "e2e front end");
}

// The page's process, found among this process's descendants by its name.
std::vector<pid_t> WebProcesses() {
  std::map<pid_t, pid_t> parents;
  std::vector<pid_t> named;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    parents[pid] = parent;
    if (line.substr(open + 1, close - open - 1) == "WebKitWebProces") named.push_back(pid);
  }
  std::vector<pid_t> ours;
  for (const pid_t pid : named)
    for (pid_t up = pid; up > 1 && parents.count(up); up = parents[up])
      if (up == ::getpid()) {
        ours.push_back(pid);
        break;
      }
  return ours;
}

std::string Link(const std::string& path) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink(path, error);
  return error ? std::string() : target.string();
}

std::string StatusValue(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::string(TrimView(line.substr(key.size() + 1)));
  return {};
}

// The page runs in WebKit's sandbox: its process has a mount namespace of its own and
// cannot gain privileges.
TEST_F(EndToEnd, ThePageRunsInTheSandbox) {
  PageState();
  const std::vector<pid_t> processes = WebProcesses();
  ASSERT_FALSE(processes.empty()) << "no web process of this program";
  const std::string own = Link("/proc/self/ns/mnt");
  for (const pid_t pid : processes) {
    const std::string mounts = Link("/proc/" + std::to_string(pid) + "/ns/mnt");
    std::cout << "web process " << pid << ": " << mounts << " (this process: " << own
              << "), NoNewPrivs " << StatusValue(pid, "NoNewPrivs") << "\n";
    EXPECT_FALSE(mounts.empty());
    EXPECT_NE(mounts, own) << pid;
    EXPECT_EQ(StatusValue(pid, "NoNewPrivs"), "1") << pid;
  }
}

// The origin's host in other letters is the same origin: the page is served there.
TEST_F(EndToEnd, TheVirtualOriginIsServedWhateverTheLetterCaseOfItsHost) {
  PageState();
  std::string upper(Platform::kVirtualOrigin);
  for (size_t i = upper.find("://") + 3; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  FWindow.Evaluate("location.href = '" + upper + "'; 'moved'");
  ASSERT_TRUE(E2E::PumpUntil([&] {
    return FWindow.Evaluate("location.href") == upper && FWindow.Evaluate("String(window.__e2e && window.__e2e.done)") == "true";
  }));
  EXPECT_EQ(FWindow.Evaluate("document.getElementById('marker').textContent"), "e2e front end");
  EXPECT_EQ(FWindow.Evaluate("String(window.__e2e.replies.shot && window.__e2e.replies.shot.ok)"), "true");
  EXPECT_FALSE(FWindow.Traced("已拒绝离开虚拟源的顶层导航："));
}

TEST_F(EndToEnd, LogindResumeReachesThePageAboutOneSecondLater) {
  PageState();
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), false), "");
  // The wake-up is held back for a second; how much later it lands depends on the
  // machine's load, so the bound from above is generous.
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__e2e.resume.length)") == "1"; }, 15000));
  const auto delay = std::chrono::steady_clock::now() - sent;
  EXPECT_GE(delay, std::chrono::milliseconds(950));
  EXPECT_LT(delay, std::chrono::seconds(5));
  EXPECT_TRUE(FWindow.Traced("检测到系统休眠恢复事件，准备调用前端 handleSystemResume。"));
  EXPECT_TRUE(FWindow.Traced("系统恢复：已执行 JavaScript 触发 pcSystemResume 事件"));

  // Going to sleep is not a wake-up.
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), true), "");
  E2E::PumpFor(1500);
  EXPECT_EQ(FWindow.Evaluate("String(window.__e2e.resume.length)"), "1");
}

TEST_F(EndToEnd, AWakeUpFromASenderOtherThanLogindIsIgnored) {
  PageState();
  const std::string detected = "检测到系统休眠恢复事件，准备调用前端 handleSystemResume。";
  // Any program on the bus may send the same signal from its own connection.
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), false, /*ownName=*/false), "");
  E2E::PumpFor(2500);
  EXPECT_EQ(FWindow.Evaluate("String(window.__e2e.resume.length)"), "0");
  EXPECT_FALSE(FWindow.Traced(detected));
  // logind's own wake-up still arrives: the program was listening all along.
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), false), "");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__e2e.resume.length)") == "1"; }, 15000));
  EXPECT_EQ(FWindow.CountTraced(detected), 1u);
}

TEST_F(EndToEnd, TheResumeListenerReachesThePageModuleAfterTheFirstLoadAndAfterAReload) {
  const std::string report = "[WEBVIEW_BRIDGE] 收到消息类型: e2e_resume_handled";
  PageState();
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), false), "");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.CountTraced(report) == 1; }, 15000));

  FWindow.Evaluate("window.__beforeReload = true; location.reload(); 'reloading'");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__beforeReload)") == "undefined"; }));
  PageState();
  ASSERT_EQ(TestSupport::EmitPrepareForSleep(gBus->Address(), false), "");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.CountTraced(report) == 2; }, 15000));
  E2E::PumpFor(1500);
  EXPECT_EQ(FWindow.CountTraced(report), 2u) << "one call per wake-up";
  EXPECT_EQ(FWindow.Evaluate("String(window.__pcSystemResumeListenerInstalled)"), "true");
}

TEST_F(EndToEnd, APageWhoseProcessIsEndedComesBackAndAnswersAgain) {
  PageState();
  FWindow.Evaluate("window.__beforeCrash = true; 'marked'");
  webkit_web_view_terminate_web_process(FWindow.View());
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Traced("OnBrowserProcessFailed：RENDER_PROCESS_EXITED"); }));
  EXPECT_TRUE(FWindow.Traced("加载遮罩已显示，原因=OnBrowserProcessFailed: 页面进程已失效"));

  // A new document in a new process, which talks to the host again.
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__beforeCrash)") == "undefined"; }));
  const rapidjson::Document state = PageState();
  ASSERT_TRUE(state["replies"].HasMember("shot"));
  EXPECT_EQ(Member(state["replies"]["shot"], "ok"), "true");
  EXPECT_EQ(FWindow.CountTraced("加载遮罩已隐藏，耗时="), 2u) << "the overlay went again with the first message";
  EXPECT_EQ(FWindow.Evaluate("document.getElementById('marker').textContent"), "e2e front end");
}

// A page that hangs (for(;;){}) is left alone for the grace period (shortened here;
// the shipped 30 s is checked in the host's recovery table), then its process is ended
// and the page comes back in a new one.
TEST_F(EndToEnd, AHungPageIsEndedAfterItsGracePeriodAndComesBack) {
  struct TShortGrace {
    TShortGrace() { TRecoveryPolicy::SetGracePeriodOverrideForTests(1000); }
    ~TShortGrace() { TRecoveryPolicy::SetGracePeriodOverrideForTests(std::nullopt); }
  } shortGrace;
  PageState();
  FWindow.Evaluate("window.__beforeHang = true; setTimeout(() => { for (;;) {} }, 50); 'hanging'");
  E2E::PumpFor(300);
  // WebKit notices the hang when the process does not answer a request in time.
  webkit_web_view_load_uri(FWindow.View(), std::string(Platform::kVirtualOrigin).c_str());
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Traced("OnBrowserProcessFailed：RENDER_PROCESS_UNRESPONSIVE"); },
                             30000));
  EXPECT_FALSE(FWindow.Traced("WebView 恢复：页面持续无响应已达 30 秒")) << "not at the first report";
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Traced("OnBrowserProcessFailed：RENDER_PROCESS_EXITED"); }, 30000));
  EXPECT_EQ(FWindow.CountTraced("OnBrowserProcessFailed：RENDER_PROCESS_UNRESPONSIVE"), 2u)
      << "the second report, past the grace period, ends the process";
  EXPECT_EQ(FWindow.CountTraced("WebView 恢复：页面持续无响应已达 30 秒，显示加载遮罩并重新加载入口页。"), 1u);
  EXPECT_TRUE(FWindow.Traced("加载遮罩已显示，原因=OnBrowserProcessFailed: 页面持续无响应"));

  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Evaluate("String(window.__beforeHang)") == "undefined"; }));
  const rapidjson::Document state = PageState();
  ASSERT_TRUE(state["replies"].HasMember("shot"));
  EXPECT_EQ(FWindow.CountTraced("加载遮罩已隐藏，耗时="), 2u) << "the overlay went again with the first message";
  EXPECT_FALSE(FWindow.Traced("停止恢复"));
}

// Every WebKitWebView in a window of the process.
size_t CountWebViews() {
  size_t count = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (E2E::FindWebView(GTK_WIDGET(item->data)) != nullptr) ++count;
  g_list_free(windows);
  return count;
}

TEST_F(EndToEnd, NewWindowsAreRefusedAndThePageStaysAsItIs) {
  PageState();
  const std::string origin(Platform::kVirtualOrigin);
  EXPECT_EQ(FWindow.Evaluate("String(window.open('" + origin + "other.html'))"), "null");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Traced("已拒绝网页打开新窗口：" + origin + "other.html"); }));

  FWindow.Evaluate(
      "(() => { const a = document.createElement('a'); a.href = 'blank.html'; a.target = '_blank';"
      " document.body.appendChild(a); a.click(); return 'clicked'; })()");
  ASSERT_TRUE(E2E::PumpUntil([&] { return FWindow.Traced("已拒绝网页打开新窗口：" + origin + "blank.html"); }));

  E2E::PumpFor(500);
  EXPECT_EQ(CountWebViews(), 1u);
  EXPECT_EQ(FWindow.Evaluate("document.getElementById('marker').textContent"), "e2e front end");
  EXPECT_EQ(FWindow.Evaluate("location.href"), origin);
}

}  // namespace

int main(int argc, char** argv) {
  // The private bus stands in for the system bus.
  return TestSupport::RunTestsOnPrivateBus(argc, argv, "DBUS_SYSTEM_BUS_ADDRESS", gBus);
}
