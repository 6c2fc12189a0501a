// pellokin.exe end to end under Wine, with the stand-in WebView2 runtime registered in
// this test's own prefix: serving the front end, the bridge with all eight request
// types, the refusals, the resume notice, the shutdown, both ways of finding the
// runtime, and a machine without one.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/UUiTexts.h"
#include "platform/windows/ProcessAccess.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/WinHandle.h"
#include "tests/e2e/windows/ProgramRun.h"
#include "tests/e2e/windows/StandInRegistration.h"

namespace {

using TestSupport::RegisterStandInRuntime;
using TestSupport::TProgramRun;
using TestSupport::UnregisterStandInRuntime;

const std::string kOrigin = "https://app.pellokin.invalid/";

// The paths that the planted DLLs wrote into their marker file (UTF-16).
std::string ReadMarker(const std::string& path) {
  const std::string bytes = TestSupport::ReadText(path);
  return Platform::WideToUtf8(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)));
}

class EndToEndWindows : public ::testing::Test {
 protected:
  void SetUp() override { UnregisterStandInRuntime(); }
  void TearDown() override { UnregisterStandInRuntime(); }
};

TEST_F(EndToEndWindows, InstalledRuntimeServesTheFrontEndAnswersTheBridgeAndRefusesWhatIsForeign) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_LOCAL_MACHINE));
  TProgramRun run;
  ASSERT_TRUE(run.Start("main.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  ASSERT_TRUE(run.Running()) << run.RecordDump() << run.ErrorOutput();

  // The installed runtime, found through the registry, on the user-interface thread's
  // apartment, with the cache folder below the local application data.
  const auto requested = run.FirstWithPrefix("environment-requested ");
  EXPECT_EQ(requested.Text.rfind("environment-requested entry=CreateWebViewEnvironmentWithOptionsInternal dll=" +
                                     std::string(PELLOKIN_STANDIN_RUNTIME_FOLDER) +
                                     "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll folder=",
                                 0),
            0u)
      << requested.Text;
  EXPECT_NE(requested.Text.find("\\Tuvarin\\WebView2Cache apartment=sta"), std::string::npos) << requested.Text;

  // The filter comes before the navigation; the entry document comes through it.
  const auto filter = run.FirstWithPrefix("filter " + kOrigin + "* context=0");
  const auto navigate = run.FirstWithPrefix("navigate " + kOrigin);
  ASSERT_NE(filter.Tick, 0u) << run.RecordDump();
  ASSERT_NE(navigate.Tick, 0u);
  EXPECT_LE(filter.Tick, navigate.Tick);
  EXPECT_TRUE(run.RecordedPrefix("bounds 0 0 ")) << "a controller without bounds shows nothing";

  struct TServed {
    std::string Path;
    std::string ContentType;
  };
  const TServed served[] = {
      {"", "text/html; charset=utf-8"},
      {"css/console.css", "text/css; charset=utf-8"},
      {"js/console.js?v=2", "application/javascript; charset=utf-8"},
      {"img/logo.svg", "image/svg+xml"},
      {"no/such/file.png", "text/html; charset=utf-8"},  // the entry page stands in for a missing file
  };
  for (const TServed& file : served) {
    SCOPED_TRACE(file.Path);
    const std::string uri = kOrigin + file.Path;
    EXPECT_TRUE(run.RecordedPrefix("response " + uri + " status=200 reason=OK bytes=")) << run.RecordDump();
    EXPECT_TRUE(run.Recorded("header " + uri + " Content-Type: " + file.ContentType));
    EXPECT_TRUE(run.Recorded("header " + uri + " Cache-Control: no-store, no-cache, must-revalidate"));
    EXPECT_TRUE(run.Recorded("header " + uri + " Pragma: no-cache"));
  }
  EXPECT_EQ(run.FirstWithPrefix("response " + kOrigin + "no/such/file.png").Text.substr(
                run.FirstWithPrefix("response " + kOrigin + "no/such/file.png").Text.find("bytes=")),
            run.FirstWithPrefix("response " + kOrigin + " ").Text.substr(
                run.FirstWithPrefix("response " + kOrigin + " ").Text.find("bytes=")));

  // Every request type is answered, posted back as a string.
  for (const char* id : {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}) {
    SCOPED_TRACE(id);
    const std::string reply = run.ReplyTo(id);
    EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply << "\n" << run.RecordDump();
  }
  EXPECT_NE(run.ReplyTo("r6").find("\"fileName\":\"A1_D7_"), std::string::npos) << run.ReplyTo("r6");
  EXPECT_NE(run.ReplyTo("r7").find("\"photoData\":\"data:image\\/jpeg;base64,iVBORw0KGgo=\""), std::string::npos);

  // A message of another document is dropped; navigations off the origin are refused;
  // the page still answers afterwards.
  EXPECT_EQ(run.ReplyTo("evil"), "");
  EXPECT_TRUE(run.Traced("已丢弃来源不可信的网页消息：https://evil.invalid/")) << run.RecordDump();
  for (const char* target : {"http://127.0.0.1:9/leak?x=1", "about:blank", "blob:https://app.pellokin.invalid/0b1c2d",
                             "data:text/html,<b>elsewhere</b>"}) {
    EXPECT_TRUE(run.Recorded(std::string("navigation-cancelled ") + target)) << target;
    EXPECT_TRUE(run.Traced(std::string("已拒绝离开虚拟源的顶层导航：") + target)) << target;
  }
  EXPECT_FALSE(run.RecordedPrefix("network-request ")) << run.RecordDump();
  EXPECT_NE(run.ReplyTo("after"), "");

  const auto firstPost = run.FirstWithPrefix("post ");
  std::printf("[measure] process start to the first bridge message: %llu ms\n",
              static_cast<unsigned long long>(firstPost.Tick - run.StartTick()));
  for (const std::string& line : run.Trace())
    if (line.find("Loader 就绪") != std::string::npos) std::printf("[measure] %s\n", line.c_str());

  // The resume notice reaches the page about a second after the wake-up.
  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; }));
  const uint64_t sent = GetTickCount64();
  PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  const std::string dispatch = "window.dispatchEvent(new CustomEvent(\"pcSystemResume\"))";
  TestSupport::TRecordLine notice;
  ASSERT_TRUE(run.WaitFor([&] {
    for (const auto& line : run.Record())
      if (line.Tick >= sent && line.Text.rfind("execute-script", 0) == 0 && line.Text.find(dispatch) != std::string::npos)
        notice = line;
    return notice.Tick != 0;
  })) << run.RecordDump();
  EXPECT_GE(notice.Tick - sent, 950u);
  EXPECT_LT(notice.Tick - sent, 5000u) << "about a second, with a generous bound for a loaded machine";
  std::printf("[measure] resume notice after WM_POWERBROADCAST: %llu ms\n",
              static_cast<unsigned long long>(notice.Tick - sent));

  // WM_CLOSE ends the program with status 0, through its orderly destruction.
  EXPECT_EQ(run.Close(), 0);
  EXPECT_TRUE(run.Recorded("controller-close handlers-left=0")) << run.RecordDump();
  EXPECT_EQ(run.ErrorOutput().find("Unhandled"), std::string::npos) << run.ErrorOutput();
}

TEST_F(EndToEndWindows, LoaderDllBesideTheProgramIsUsedFirstWithDeveloperTools) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));  // present, but the DLL beside the program wins
  TProgramRun run;
  run.PutLoaderDllBeside();
  ASSERT_TRUE(run.Start("short.page", PELLOKIN_DEVTOOLS_PROGRAM));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  EXPECT_TRUE(run.RecordedPrefix("environment-requested entry=CreateCoreWebView2EnvironmentWithOptions dll=" +
                                 run.Folder() + "\\WebView2Loader.dll folder="))
      << run.RecordDump();
  EXPECT_NE(run.ReplyTo("short"), "");
  EXPECT_EQ(run.Close(), 0);
}

// Anyone who may write the program's folder could drop a loader there: the shipped
// program takes the installed runtime that the registry names all the same.
TEST_F(EndToEndWindows, ShippedProgramIgnoresALoaderDllBesideIt) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TProgramRun run;
  run.PutLoaderDllBeside();
  ASSERT_TRUE(run.Start("short.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  EXPECT_TRUE(run.RecordedPrefix("environment-requested entry=CreateWebViewEnvironmentWithOptionsInternal dll=" +
                                 std::string(PELLOKIN_STANDIN_RUNTIME_FOLDER)))
      << run.RecordDump();
  EXPECT_NE(run.ReplyTo("short"), "");
  EXPECT_EQ(run.Close(), 0);
}

// DLLs of the names that the program imports and that Windows does not keep among its
// KnownDLLs, planted beside the program, are never loaded: the program still derives
// the bundle's key and makes a token (BCrypt), and no marker appears.
TEST_F(EndToEndWindows, DllsPlantedBesideTheProgramAreNeverLoaded) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TProgramRun run;
  const std::string marker = run.Folder() + "\\planted-dll-loaded.txt";
  for (const char* name : {"bcrypt.dll", "comctl32.dll"}) {
    ASSERT_TRUE(CopyFileW(Platform::Utf8ToWide(std::string(PELLOKIN_PLANTED_FOLDER) + "\\" + name).c_str(),
                          Platform::Utf8ToWide(run.Folder() + "\\" + name).c_str(), FALSE))
        << name;
  }
  SetEnvironmentVariableW(L"PELLOKIN_PLANTED_MARKER", Platform::Utf8ToWide(marker).c_str());
  // Wine by itself prefers its own builtin DLLs of these names, where Windows takes a
  // file beside the program first: for pellokin.exe, Wine is told to search as Windows
  // does (native first), in the test's own prefix.
  const wchar_t* overridesKey = L"Software\\Wine\\AppDefaults\\pellokin.exe\\DllOverrides";
  for (const wchar_t* dll : {L"bcrypt", L"comctl32"})
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, overridesKey, dll, REG_SZ, L"native,builtin",
                              sizeof(L"native,builtin")),
              ERROR_SUCCESS);
  const bool started = run.Start("token.page");
  const bool done = started && run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); });
  const std::string reply = run.ReplyTo("token");
  const int status = run.Close();
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\pellokin.exe");
  SetEnvironmentVariableW(L"PELLOKIN_PLANTED_MARKER", nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(GetFileAttributesW(Platform::Utf8ToWide(marker).c_str()), INVALID_FILE_ATTRIBUTES)
      << "a planted DLL was loaded: " << ReadMarker(marker);
  EXPECT_TRUE(done) << run.RecordDump();
  EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;
  EXPECT_EQ(status, 0);
}

// Whether Wine (or Windows) holds OpenProcess to a process's DACL: a suspended child
// whose DACL grants everyone SYNCHRONIZE alone is opened for reading its memory.
bool ProcessDaclsAreEnforced() {
  wchar_t command[] = L"cmd.exe /c exit";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &child))
    return true;
  PSECURITY_DESCRIPTOR raw = nullptr;
  bool enforced = true;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x100000;;;WD)", SDDL_REVISION_1, &raw, nullptr)) {
    const std::unique_ptr<void, Platform::TLocalFree> descriptor(raw);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted);
    if (SetSecurityInfo(child.hProcess, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr) ==
        ERROR_SUCCESS) {
      const HANDLE opened = OpenProcess(PROCESS_VM_READ, FALSE, child.dwProcessId);
      enforced = opened == nullptr;
      if (opened) CloseHandle(opened);
    }
  }
  TerminateProcess(child.hProcess, 0);
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return enforced;
}

// This test is another process of the program's user: the program's DACL, read back,
// grants nobody but the system a right to read or write its memory, run a thread in it
// or take its handles; and where the DACL is enforced, OpenProcess for any of them fails
// while waiting for the program and asking about it still work.
TEST_F(EndToEndWindows, OtherProcessesOfTheUserCannotReachIntoTheProgram) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  ASSERT_NE(run.ReplyTo("short"), "") << "the program works with its narrowed DACL";

  const HANDLE reader = OpenProcess(READ_CONTROL, FALSE, run.ProcessId());
  ASSERT_NE(reader, nullptr) << GetLastError();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD read = GetSecurityInfo(reader, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                     nullptr, &raw);
  CloseHandle(reader);
  ASSERT_EQ(read, static_cast<DWORD>(ERROR_SUCCESS));
  const std::unique_ptr<void, Platform::TLocalFree> descriptor(raw);
  ASSERT_NE(dacl, nullptr) << "a null DACL grants everything to everyone";
  int users = 0, owners = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &entry));
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    wchar_t* text = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
    const std::unique_ptr<wchar_t, Platform::TLocalFree> owned(text);
    const std::wstring name = owned.get();
    if (name == L"S-1-5-18") continue;  // the system
    EXPECT_EQ(allowed->Mask & Platform::kProcessAccessRefused, 0u)
        << Platform::WideToUtf8(name) << " may " << std::hex << (allowed->Mask & Platform::kProcessAccessRefused);
    EXPECT_EQ(allowed->Mask & (WRITE_DAC | WRITE_OWNER), 0u) << Platform::WideToUtf8(name) << " may rewrite the DACL";
    users += name.rfind(L"S-1-5-21-", 0) == 0;
    owners += name == L"S-1-3-4";
  }
  EXPECT_EQ(users, 1) << "the user's own entry";
  EXPECT_EQ(owners, 1) << "OWNER RIGHTS withdraws the owner's implicit WRITE_DAC";

  if (!ProcessDaclsAreEnforced()) {
    std::printf("[note] Wine does not hold OpenProcess to a process's DACL; the DACL was checked as read back\n");
  } else {
    for (const DWORD right : {DWORD{PROCESS_VM_READ}, DWORD{PROCESS_VM_WRITE}, DWORD{PROCESS_VM_OPERATION},
                              DWORD{PROCESS_CREATE_THREAD}, DWORD{PROCESS_DUP_HANDLE}}) {
      const HANDLE opened = OpenProcess(right, FALSE, run.ProcessId());
      const DWORD error = GetLastError();
      EXPECT_EQ(opened, nullptr) << "right 0x" << std::hex << right;
      if (opened) {
        CloseHandle(opened);
      } else {
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
      }
    }
  }
  const HANDLE waiter = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, run.ProcessId());
  EXPECT_NE(waiter, nullptr) << GetLastError();
  if (waiter) CloseHandle(waiter);
  EXPECT_EQ(run.Close(), 0);
}

TEST_F(EndToEndWindows, PageComesBackAfterItsProcessOrTheBrowserProcessDiesAndNoNewWindowOpens) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TProgramRun run;
  ASSERT_TRUE(run.Start("recovery.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  for (const char* id : {"before", "after-render", "after-browser", "after-popup"})
    EXPECT_NE(run.ReplyTo(id), "") << id << "\n" << run.RecordDump();

  // The page's process: the entry page is loaded again in the same browser.
  EXPECT_TRUE(run.Traced("WebView 恢复：页面进程已失效，显示加载遮罩并重新加载入口页。")) << run.RecordDump();
  // The browser process: the dead controller is closed (its events removed first) and
  // a new browser comes from a new environment.
  EXPECT_TRUE(run.Traced("WebView 恢复：浏览器进程已退出，关闭失效的控制器并从新的环境重新创建浏览器。"));
  int environments = 0, documents = 0, listeners = 0;
  for (const auto& line : run.Record()) {
    environments += line.Text.rfind("environment-created", 0) == 0;
    documents += line.Text.rfind("document " + kOrigin + " status=200", 0) == 0;
    listeners += line.Text.rfind("document-script-ran ", 0) == 0 &&
                 line.Text.find("__pcSystemResumeListen") != std::string::npos;  // as far as recorded
  }
  EXPECT_EQ(environments, 2);
  EXPECT_EQ(documents, 3);
  // The new environment waits until every process of the old browser has ended; one
  // made earlier would join the dying browser and get no controller.
  uint64_t exited = 0, requested = 0;
  for (const auto& line : run.Record()) {
    if (line.Text.rfind("browser-process-exited kind=1", 0) == 0 && exited == 0) exited = line.Tick;
    if (line.Text.rfind("environment-requested", 0) == 0) requested = line.Tick;
  }
  EXPECT_NE(exited, 0u) << run.RecordDump();
  EXPECT_GE(requested, exited) << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("controller-failed")) << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("environment-joins-dying-browser")) << run.RecordDump();
  EXPECT_EQ(listeners, 3) << "the resume listener is in every document";
  EXPECT_TRUE(run.Recorded("controller-close handlers-left=0"));

  EXPECT_TRUE(run.Recorded("new-window-refused " + kOrigin + "popup")) << run.RecordDump();
  EXPECT_EQ(run.Close(), 0);
}

// A trace line of the web view backend (written without the host trace's time stamp).
bool TracedLine(const TProgramRun& run, const std::string& text) {
  for (const std::string& line : run.Trace())
    if (line == text) return true;
  return false;
}

// The runtime's switches that a person at the keyboard could set for the program.
class TRuntimeSwitches {
 public:
  TRuntimeSwitches() {
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--remote-debugging-port=9222");
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"C:\\elsewhere");
  }
  ~TRuntimeSwitches() {
    SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", nullptr);
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
  }
};

const char* const kLockedSettings[] = {
    "AreDevToolsEnabled 0",       "AreDefaultContextMenusEnabled 0",  "IsStatusBarEnabled 0",
    "IsZoomControlEnabled 0",     "AreHostObjectsAllowed 0",          "IsScriptEnabled 1",
    "IsWebMessageEnabled 1",      "AreDefaultScriptDialogsEnabled 1", "AreBrowserAcceleratorKeysEnabled 0",
    "IsPasswordAutosaveEnabled 0", "IsGeneralAutofillEnabled 0",      "IsPinchZoomEnabled 0",
    "IsSwipeNavigationEnabled 0"};

TEST_F(EndToEndWindows, ShippedProgramLocksTheBrowserDownAndLeavesTheRuntimeSwitchesBehind) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TRuntimeSwitches switches;
  TProgramRun run;
  ASSERT_TRUE(run.Start("lockdown.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  ASSERT_TRUE(run.Running()) << run.RecordDump() << run.ErrorOutput();

  EXPECT_FALSE(run.RecordedPrefix("runtime-switch ")) << run.RecordDump();
  const auto navigate = run.FirstWithPrefix("navigate " + kOrigin);
  ASSERT_NE(navigate.Tick, 0u) << run.RecordDump();
  for (const char* setting : kLockedSettings) {
    const auto written = run.FirstWithPrefix(std::string("setting ") + setting + " ");
    EXPECT_EQ(written.Text, std::string("setting ") + setting + " before-navigate") << run.RecordDump();
  }

  for (const char* key : {"F12", "Ctrl+Shift+I", "F5", "Ctrl+R"})
    EXPECT_TRUE(run.Recorded(std::string("key-ignored ") + key)) << key << "\n" << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("devtools-opened"));
  EXPECT_TRUE(run.Recorded("context-menu-suppressed"));

  for (const std::string& uri : {kOrigin + "img/logo.svg", "blob:" + kOrigin + "6f0a2c", kOrigin + "setup.exe"}) {
    EXPECT_TRUE(run.Recorded("download-cancelled " + uri)) << uri << "\n" << run.RecordDump();
    EXPECT_TRUE(TracedLine(run, "[WEBVIEW] 已取消下载：" + uri)) << uri;
  }
  const char* const kinds[] = {"unknown",         "microphone", "camera",   "location",    "notifications",
                               "sensors",         "clipboard-read", "automatic-downloads", "file-read-write",
                               "autoplay",        "local-fonts", "midi-sysex", "window-management"};
  for (int kind = 0; kind <= 12; ++kind) {
    EXPECT_TRUE(run.Recorded("permission-denied " + std::to_string(kind))) << kind << "\n" << run.RecordDump();
    EXPECT_TRUE(TracedLine(run, std::string("[WEBVIEW] 已拒绝权限请求：") + kinds[kind] + " " + kOrigin)) << kinds[kind];
  }
  EXPECT_TRUE(run.Recorded("frame-navigation-cancelled https://evil.invalid/frame.html")) << run.RecordDump();
  EXPECT_TRUE(run.Traced("已拒绝离开虚拟源的顶层导航：https://evil.invalid/frame.html"));
  EXPECT_TRUE(run.Recorded("frame-navigation-allowed " + kOrigin + "frame.html"));
  EXPECT_NE(run.ReplyTo("after"), "") << "the page works on";
  EXPECT_EQ(run.Close(), 0);
}

TEST_F(EndToEndWindows, DeveloperBuildOpensTheToolsAndKeepsTheRefusals) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TRuntimeSwitches switches;
  TProgramRun run;
  ASSERT_TRUE(run.StartInPlace(PELLOKIN_DEVTOOLS_PROGRAM, "lockdown.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  EXPECT_TRUE(run.Recorded("setting AreDevToolsEnabled 1 before-navigate")) << run.RecordDump();
  EXPECT_TRUE(run.Recorded("devtools-opened F12"));
  EXPECT_TRUE(run.Recorded("devtools-opened Ctrl+Shift+I"));
  EXPECT_TRUE(run.Recorded("key-reload F5"));
  EXPECT_TRUE(run.Recorded("context-menu-opened"));
  EXPECT_TRUE(run.RecordedPrefix("runtime-switch WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS="));
  EXPECT_TRUE(run.Recorded("download-cancelled " + kOrigin + "setup.exe"));
  EXPECT_TRUE(run.Recorded("permission-denied 2"));
  EXPECT_TRUE(run.Recorded("frame-navigation-cancelled https://evil.invalid/frame.html"));
  EXPECT_EQ(run.Close(), 0);
}

// A hung page is not a crash: the host lets it be for 30 s after the runtime's first
// report, then reloads it; the reload goes to the same hung process, so a grace period
// later the host replaces the browser (a new page process, the same environment).
TEST_F(EndToEndWindows, HungPageIsReloadedThenGivenANewBrowser) {
  ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  TProgramRun run;
  ASSERT_TRUE(run.Start("hang.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); }, 240000)) << run.RecordDump();
  EXPECT_NE(run.ReplyTo("after-hang"), "") << run.RecordDump();
  const auto count = [&](const std::string& prefix) {
    int lines = 0;
    for (const auto& line : run.Record()) lines += line.Text.rfind(prefix, 0) == 0;
    return lines;
  };
  EXPECT_EQ(count("process-failed kind=2"), 5) << run.RecordDump();
  EXPECT_EQ(count("document-not-committed " + kOrigin), 1) << "one reload, into the hung process";
  EXPECT_EQ(count("document " + kOrigin + " status=200"), 2) << "the first page and the new browser's";
  EXPECT_EQ(count("environment-created"), 1) << "the environment stays";
  EXPECT_TRUE(run.Traced("WebView 恢复：页面持续无响应已达 30 秒，显示加载遮罩并重新加载入口页。"));
  EXPECT_TRUE(run.Traced("WebView 恢复：重新加载后页面仍无响应，关闭控制器并在同一环境中重新创建浏览器。"));
  EXPECT_FALSE(run.Traced("WebView 恢复：10 分钟内页面已 3 次持续无响应，停止恢复，请用户重新启动程序。"));
  EXPECT_EQ(run.Close(), 0);
}

TEST_F(EndToEndWindows, WithoutARuntimeTheProgramStaysUpAndSaysSoInItsLanguage) {
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  HWND box = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (box = run.FindMessageBox()) != nullptr || !run.Running(); }));
  ASSERT_NE(box, nullptr) << run.ErrorOutput();
  // The language that the test's locale gives (LANG under Wine), named by the test.
  wchar_t language[16] = L"zh-CN";
  GetEnvironmentVariableW(L"PELLOKIN_E2E_UI_LANGUAGE", language, 16);
  const std::string error = "WebView2 Runtime is not installed: ";
  const std::string expected = TranslateUiText(Platform::WideToUtf8(language), "err.loader_init") + error;
  EXPECT_EQ(TProgramRun::MessageBoxText(box).rfind(expected, 0), 0u) << TProgramRun::MessageBoxText(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(run.WaitFor([&] { return run.FindMessageBox() == nullptr; }));
  // After the box, the trace. It is in Chinese, which the debug channel carries only
  // where that is the ANSI code page; its English detail always arrives.
  EXPECT_TRUE(run.WaitFor([&] {
    for (const std::string& line : run.Trace())
      if (line.find("Loader") != std::string::npos && line.find(error) != std::string::npos) return true;
    return false;
  })) << run.RecordDump();
  if (std::wstring(language) == L"zh-CN") {
    EXPECT_TRUE(run.WaitFor([&] {
      for (const std::string& line : run.Trace())
        if (line.find("WebView 初始化：Loader 初始化失败：" + error) != std::string::npos) return true;
      return false;
    }, 10000)) << run.RecordDump();
  }
  EXPECT_TRUE(run.Running());
  EXPECT_FALSE(run.RecordedPrefix("environment-requested"));

  // The next time the window is shown (minimised to the tray, then restored), the
  // program tries again and says so again.
  // The first box comes before the window reaches the screen.
  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; }));
  PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(run.WaitFor([&] { return !IsWindowVisible(window); }));
  ASSERT_TRUE(run.DoubleClickTrayIcon());
  ASSERT_TRUE(run.WaitFor([&] { return (box = run.FindMessageBox()) != nullptr || !run.Running(); }));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TProgramRun::MessageBoxText(box).rfind(expected, 0), 0u) << TProgramRun::MessageBoxText(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(run.WaitFor([&] { return run.FindMessageBox() == nullptr && IsWindowVisible(window); }));
  EXPECT_EQ(run.Close(), 0);
}

}  // namespace
