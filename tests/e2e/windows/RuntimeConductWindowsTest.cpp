// pellokin.exe under Wine against the stand-in runtime where the stand-in is as strict
// as the real runtime's documentation: a document-created script applied late, an
// environment that comes after the loader's wait, the page's visibility and keyboard
// focus as the window is hidden, minimised and restored, and no message loop inside
// the runtime's callbacks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/UUiTexts.h"
#include "platform/windows/Utf16.h"
#include "tests/e2e/windows/ProgramRun.h"
#include "tests/e2e/windows/StandInRegistration.h"

namespace {

using TestSupport::RegisterStandInRuntime;
using TestSupport::TProgramRun;
using TestSupport::TRecordLine;
using TestSupport::UnregisterStandInRuntime;

const std::string kEntryDocument = "document https://app.pellokin.invalid/ status=200";

// A setting of the stand-in for the programs this test starts.
class TStandInSetting {
 public:
  TStandInSetting(const wchar_t* name, const wchar_t* value) : FName(name) { SetEnvironmentVariableW(name, value); }
  ~TStandInSetting() { SetEnvironmentVariableW(FName, nullptr); }
  TStandInSetting(const TStandInSetting&) = delete;
  TStandInSetting& operator=(const TStandInSetting&) = delete;

 private:
  const wchar_t* FName;
};

std::string UiText(const char* key) {
  wchar_t language[16] = L"zh-CN";
  GetEnvironmentVariableW(L"PELLOKIN_E2E_UI_LANGUAGE", language, 16);
  return TranslateUiText(Platform::WideToUtf8(language), key);
}

size_t CountPrefix(const std::vector<TRecordLine>& lines, const std::string& prefix, uint64_t since = 0) {
  size_t count = 0;
  for (const TRecordLine& line : lines) count += line.Tick >= since && line.Text.rfind(prefix, 0) == 0;
  return count;
}

// The direct child windows of a window, by class.
std::vector<HWND> ChildrenOfClass(HWND parent, const wchar_t* className) {
  struct TSearch {
    HWND Parent;
    const wchar_t* Class;
    std::vector<HWND> Found;
  } search{parent, className, {}};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* out = reinterpret_cast<TSearch*>(data);
        wchar_t name[64];
        if (GetParent(child) == out->Parent && GetClassNameW(child, name, 64) && wcscmp(name, out->Class) == 0)
          out->Found.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// What the user sees of the window: "in front, page focused" when it is shown, not
// minimised, the foreground window, and the keyboard is in the page's window.
std::string WindowState(HWND window) {
  if (!IsWindowVisible(window)) return "hidden";
  if (IsIconic(window)) return "minimised";
  if (GetForegroundWindow() != window) return "not in front";
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  wchar_t name[64] = L"";
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) || thread.hwndFocus == nullptr)
    return "no focus";
  GetClassNameW(thread.hwndFocus, name, 64);
  if (!IsChild(window, thread.hwndFocus) || wcscmp(name, L"PellokinStandInPage") != 0)
    return "focus in " + Platform::WideToUtf8(name);
  return "in front, page focused";
}

// The state is reached, and then held for a while: a window that the window manager or
// Wine minimises again after its restore fails.
::testing::AssertionResult ComesAndStaysInFront(const TProgramRun& run, HWND window) {
  const std::string wanted = "in front, page focused";
  if (!run.WaitFor([&] { return WindowState(window) == wanted; }, 30000))
    return ::testing::AssertionFailure() << "restored window: " << WindowState(window);
  const uint64_t until = GetTickCount64() + 3000;
  while (GetTickCount64() < until) {
    if (const std::string state = WindowState(window); state != wanted)
      return ::testing::AssertionFailure() << "after its restore the window went " << state;
    Sleep(50);
  }
  return ::testing::AssertionSuccess();
}

class RuntimeConductWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    UnregisterStandInRuntime();
    ASSERT_TRUE(RegisterStandInRuntime(HKEY_CURRENT_USER));
  }
  void TearDown() override { UnregisterStandInRuntime(); }

  // Waits for a record line with the prefix written at or after the tick.
  static bool WaitForRecord(const TProgramRun& run, const std::string& prefix, uint64_t since = 0) {
    return run.WaitFor([&] { return CountPrefix(run.Record(), prefix, since) > 0; });
  }
};

TEST_F(RuntimeConductWindows, EntryPageWaitsForTheResumeListenerThatTheRuntimeAppliesLate) {
  TStandInSetting late(L"PELLOKIN_STANDIN_SCRIPT_ADDED_DELAY_MS", L"1500");
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  EXPECT_NE(run.ReplyTo("short"), "");

  // The entry document was created with the listener in it.
  const auto inPlace = run.FirstWithPrefix("document-script-in-place ");
  const auto navigate = run.FirstWithPrefix("navigate https://app.pellokin.invalid/");
  const auto document = run.FirstWithPrefix(kEntryDocument);
  ASSERT_NE(inPlace.Tick, 0u) << run.RecordDump();
  ASSERT_NE(document.Tick, 0u) << run.RecordDump();
  EXPECT_LE(inPlace.Tick, navigate.Tick);
  bool listenerRan = false;
  for (const TRecordLine& line : run.Record()) {
    if (line.Text == kEntryDocument) break;
    listenerRan |= line.Text.rfind("document-script-ran ", 0) == 0;
  }
  EXPECT_TRUE(listenerRan) << run.RecordDump();

  // A wake-up reaches the listener of that document.
  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; }));
  PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  ASSERT_TRUE(WaitForRecord(run, "page-event pcSystemResume")) << run.RecordDump();
  EXPECT_TRUE(run.Recorded("page-event pcSystemResume listeners=1")) << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("nested-message-loop")) << run.RecordDump();
  EXPECT_EQ(run.Close(), 0);
}

TEST_F(RuntimeConductWindows, HiddenOrMinimisedWindowHidesThePageAndEveryReturnGivesItTheKeyboard) {
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; }));
  // The controller takes the focus when it is made.
  EXPECT_GE(CountPrefix(run.Record(), "move-focus reason=0", run.FirstWithPrefix("controller-created").Tick), 1u)
      << run.RecordDump();

  // Into the tray and back.
  uint64_t since = GetTickCount64();
  PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(run.WaitFor([&] { return !IsWindowVisible(window); }));
  ASSERT_TRUE(WaitForRecord(run, "visibility-state hidden", since)) << run.RecordDump();
  since = GetTickCount64();
  ASSERT_TRUE(run.DoubleClickTrayIcon());
  ASSERT_TRUE(WaitForRecord(run, "visibility-state visible", since)) << run.RecordDump();
  EXPECT_TRUE(WaitForRecord(run, "move-focus reason=0", since)) << run.RecordDump();

  // Activation (Alt+Tab) and the focus given to the window.
  for (const auto& [message, wParam] : std::vector<std::pair<UINT, WPARAM>>{{WM_ACTIVATE, WA_ACTIVE},
                                                                              {WM_SETFOCUS, 0}}) {
    SCOPED_TRACE(message);
    since = GetTickCount64();
    PostMessageW(window, message, wParam, 0);
    EXPECT_TRUE(WaitForRecord(run, "move-focus reason=0", since)) << run.RecordDump();
  }

  // A plain minimise and restore (as the task bar does).
  since = GetTickCount64();
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitForRecord(run, "visibility-state hidden", since)) << run.RecordDump();
  since = GetTickCount64();
  ShowWindow(window, SW_RESTORE);
  ASSERT_TRUE(WaitForRecord(run, "visibility-state visible", since)) << run.RecordDump();
  EXPECT_TRUE(WaitForRecord(run, "move-focus reason=0", since)) << run.RecordDump();
  EXPECT_TRUE(ComesAndStaysInFront(run, window)) << run.RecordDump();

  // The controller kept its bounds all the while.
  EXPECT_FALSE(run.RecordedPrefix("empty-bounds")) << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("nested-message-loop")) << run.RecordDump();
  EXPECT_EQ(run.Close(), 0) << "visible " << IsWindowVisible(window) << " main " << run.MainWindow() << " "
                            << window << "\n" << run.RecordDump() << run.ErrorOutput();
}

// A real double-click on the icon in Wine's own tray window (a desktop without a
// notification area: the _tray_click run), with a window manager and Wine's
// foreground rules in force.
TEST_F(RuntimeConductWindows, RealClickOnTheTrayIconBringsTheWindowInFrontWithThePageFocused) {
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; })) << run.RecordDump();
  if (!run.WaitFor([] { return FindWindowW(nullptr, L"Wine System Tray") != nullptr; }, 10000)) {
    EXPECT_EQ(run.Close(), 0);
    GTEST_SKIP() << "no Wine tray window: the desktop has a notification area";
  }

  PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(run.WaitFor([&] { return !IsWindowVisible(window); })) << WindowState(window) << "\n" << run.RecordDump();
  // Another window is in front meanwhile: the restore has to bring this one back.
  EXPECT_TRUE(run.WaitFor([&] { return GetForegroundWindow() != window; }, 10000));
  const uint64_t since = GetTickCount64();
  // A double-click on a window that is back already changes nothing: it is repeated
  // until the window shows, on a bounded budget.
  ASSERT_TRUE(run.WaitFor([&] {
    if (IsWindowVisible(window)) return true;
    EXPECT_TRUE(TProgramRun::ClickWineTrayIcon());
    return run.WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 3000);
  })) << run.RecordDump();
  // The window came back through the icon's double-click, not by some other way.
  EXPECT_TRUE(run.WaitFor([&] { return run.Traced("从托盘恢复：主窗口已显示。"); }, 30000));
  EXPECT_TRUE(WaitForRecord(run, "visibility-state visible", since)) << run.RecordDump();
  EXPECT_TRUE(ComesAndStaysInFront(run, window)) << run.RecordDump();
  EXPECT_FALSE(run.RecordedPrefix("nested-message-loop")) << run.RecordDump();
  EXPECT_EQ(run.Close(), 0) << run.RecordDump() << run.ErrorOutput();
}

TEST_F(RuntimeConductWindows, LateEnvironmentBuildsOneBrowserInTheSameWindowParentWhenItComes) {
  TStandInSetting slow(L"PELLOKIN_STANDIN_ENVIRONMENT_DELAY_MS", L"7000");
  TProgramRun run;
  ASSERT_TRUE(run.Start("short.page"));
  HWND box = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (box = run.FindMessageBox()) != nullptr || !run.Running(); }));
  ASSERT_NE(box, nullptr) << run.ErrorOutput();
  EXPECT_EQ(TProgramRun::MessageBoxText(box), UiText("err.loader_timeout"));
  ASSERT_TRUE(WaitForRecord(run, "environment-created")) << run.RecordDump();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  // No show needed: the page comes as soon as the box is closed.
  ASSERT_TRUE(run.WaitFor([&] { return run.Recorded("script-done") || !run.Running(); })) << run.RecordDump();
  EXPECT_NE(run.ReplyTo("short"), "") << run.RecordDump();
  EXPECT_TRUE(run.Traced("WebView 初始化：Loader 在等待超时后才完成，现在继续创建浏览器。"));

  HWND window = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (window = run.MainWindow()) != nullptr; }));
  const std::vector<HWND> parents = ChildrenOfClass(window, L"PellokinChild");
  ASSERT_EQ(parents.size(), 1u);
  // A restore from the tray builds nothing more.
  PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(run.WaitFor([&] { return !IsWindowVisible(window); }));
  ASSERT_TRUE(run.DoubleClickTrayIcon());
  ASSERT_TRUE(run.WaitFor([&] { return IsWindowVisible(window) != FALSE; }));

  const auto record = run.Record();
  EXPECT_EQ(CountPrefix(record, "environment-requested"), 1u);
  EXPECT_EQ(CountPrefix(record, "create-controller"), 1u);
  EXPECT_EQ(CountPrefix(record, "controller-created"), 1u);
  EXPECT_EQ(ChildrenOfClass(window, L"PellokinChild"), parents) << "one window parent, the first";
  EXPECT_EQ(ChildrenOfClass(parents[0], L"PellokinStandInPage").size(), 1u) << "the page draws in it";
  EXPECT_EQ(run.FindMessageBox(), nullptr);
  EXPECT_FALSE(run.RecordedPrefix("nested-message-loop")) << run.RecordDump();
  EXPECT_EQ(run.Close(), 0);
}

// Right after a restart the browser of the last run still holds the user data folder
// for a while, and the runtime answers ERROR_BUSY: the program tries again and the
// page comes, with no box.
TEST_F(RuntimeConductWindows, RestartWhileTheLastRunsBrowserLingersHealsWithoutABox) {
  TStandInSetting linger(L"PELLOKIN_STANDIN_BROWSER_LINGER_MS", L"2500");
  {
    TProgramRun first;
    ASSERT_TRUE(first.Start("short.page"));
    ASSERT_TRUE(first.WaitFor([&] { return first.Recorded("script-done") || !first.Running(); }))
        << first.RecordDump();
    EXPECT_EQ(first.Close(), 0);
    EXPECT_TRUE(first.RecordedPrefix("browser-lingers ms=2500")) << first.RecordDump();
  }
  TProgramRun second;
  ASSERT_TRUE(second.Start("short.page"));
  ASSERT_TRUE(second.WaitFor([&] { return second.Recorded("script-done") || !second.Running(); }))
      << second.RecordDump();
  EXPECT_NE(second.ReplyTo("short"), "") << second.RecordDump();
  EXPECT_GE(CountPrefix(second.Record(), "environment-failed busy"), 1u) << second.RecordDump();
  EXPECT_EQ(second.FindMessageBox(), nullptr);
  bool retried = false;
  for (const std::string& line : second.Trace())
    retried = retried || line.find("WebView 初始化：Loader 初始化失败（可自行恢复）") != std::string::npos;
  EXPECT_TRUE(retried);
  EXPECT_EQ(second.Close(), 0);
}

TEST_F(RuntimeConductWindows, GiveUpBoxComesAfterTheRuntimesEventHasReturned) {
  TProgramRun run;
  ASSERT_TRUE(run.Start("giveup.page"));
  HWND box = nullptr;
  ASSERT_TRUE(run.WaitFor([&] { return (box = run.FindMessageBox()) != nullptr || !run.Running(); }))
      << run.RecordDump();
  ASSERT_NE(box, nullptr) << run.RecordDump();
  EXPECT_EQ(TProgramRun::MessageBoxText(box), UiText("err.webview_crashed"));
  // While the box is up, the runtime's messages keep coming, but none inside a handler.
  Sleep(500);
  EXPECT_FALSE(run.RecordedPrefix("nested-message-loop")) << run.RecordDump();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(run.WaitFor([&] { return run.FindMessageBox() == nullptr; }));
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(run.Close(), 0);
}

}  // namespace
