// The Win32 backend in real windows, under Wine on a private X display with a window
// manager and, unless PELLOKIN_NO_TRAY=1, a notification area. The suite
// Win32BackendTray needs the notification area: ctest's filter leaves it out on the
// desktop without one (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/UMainForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"
#include "platform/windows/Utf16.h"
#include "tests/support/ScriptedWebViewBackend.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;

HWND WindowOf(Ui::TControl& control) { return static_cast<HWND>(static_cast<Ui::TWinControl&>(control).Handle()); }

UINT DpiOf(HWND window) {
  const UINT dpi = GetDpiForWindow(window);
  return dpi == 0 ? 96 : dpi;
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Platform::WideToUtf8(name);
}

// The child windows of a window, in z-order (top first).
std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

SIZE ClientSizeOf(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

// How tall the first line of text drawn in the colour stands in the window's client
// area: the rows from the first one with a pixel of the colour down to the row before
// the first one without (0 when none has one).
int FirstLineHeight(HWND window, COLORREF colour) {
  const SIZE size = ClientSizeOf(window);
  if (size.cx <= 0 || size.cy <= 0) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC windowDc = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDc);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, size.cx, size.cy, windowDc, 0, 0, SRCCOPY);
  GdiFlush();
  // 0x00RRGGBB in the bitmap, 0x00BBGGRR in a COLORREF.
  const uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  const auto* pixels = static_cast<const uint32_t*>(bits);
  int height = 0;
  for (int y = 0; y < size.cy; ++y) {
    bool found = false;
    for (int x = 0; x < size.cx && !found; ++x) found = (pixels[y * size.cx + x] & 0xFFFFFF) == wanted;
    if (found) ++height;
    else if (height > 0) break;
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return height;
}

class Win32Backend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Ui::Application->Initialize(); }
};
// On a desktop with a notification area.
class Win32BackendTray : public Win32Backend {};

// ---- Resources linked into the executable

std::string ResourceText(LPCWSTR name, LPCWSTR type) {
  HRSRC info = FindResourceW(nullptr, name, type);
  if (info == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, info);
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, info));
}

std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(Win32Resources, ManifestAsksForPerMonitorV2CommonControls6AndTheInvokersRights) {
  const std::string manifest = ResourceText(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("http://schemas.microsoft.com/SMI/2016/WindowsSettings"), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10 and 11
}

TEST(Win32Resources, VersionInformationNamesTheProductAndItsVersion) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  EXPECT_EQ(VersionString(block, L"ProductName"), L"Pellokin Anti-Addiction System");
  EXPECT_EQ(VersionString(block, L"ProductVersion"), Platform::Utf8ToWide(PELLOKIN_PROJECT_VERSION));
}

TEST(Win32Resources, MainIconHoldsEverySizeFrom16To256) {
  const std::string group = ResourceText(L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u);
  const auto count = static_cast<uint16_t>(static_cast<uint8_t>(group[4]) | (static_cast<uint8_t>(group[5]) << 8));
  EXPECT_EQ(count, 8);
  // Entries of 14 bytes; width 0 stands for 256.
  std::vector<int> widths;
  for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
    const int width = static_cast<uint8_t>(group[6 + 14 * i]);
    widths.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(widths, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  Ui::Application->Initialize();
  EXPECT_NE(Ui::Application->Icon().Handle, 0);  // the application icon is MAINICON
}

// ---- Forms

TEST_F(Win32Backend, FormRaisesDoShowBeforeTheWindowIsVisibleAndShowsCentredScaledAndWhite) {
  struct TProbeForm : Ui::TForm {
    using Ui::TForm::TForm;
    int Shows = 0;
    bool VisibleAtDoShow = true;
    int Resizes = 0;
    void DoShow() override {
      ++Shows;
      VisibleAtDoShow = IsWindowVisible(static_cast<HWND>(Handle())) != FALSE;
    }
    void Resize() override { ++Resizes; }
  } form(nullptr);
  form.SetCaption("probe ü 中文");
  form.SetSize(640, 400);
  form.SetPosition(Ui::TPosition::poScreenCenter);
  form.SetColor(Ui::clWhite);
  form.Show();
  EXPECT_EQ(form.Shows, 1);
  EXPECT_FALSE(form.VisibleAtDoShow);
  HWND window = WindowOf(form);
  EXPECT_EQ(ClassOf(window), "PellokinForm");
  EXPECT_EQ(TextOf(window), L"probe ü 中文");
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);  // its own task-bar button
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) && form.Resizes > 0; }));
  PumpFor(300);

  // The outer size at the monitor's scale, in the middle of the work area.
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const UINT dpi = DpiOf(window);
  EXPECT_EQ(bounds.right - bounds.left, MulDiv(640, static_cast<int>(dpi), 96));
  EXPECT_EQ(bounds.bottom - bounds.top, MulDiv(400, static_cast<int>(dpi), 96));
  const RECT work = WorkAreaOf(window);
  EXPECT_NEAR((bounds.left + bounds.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((bounds.top + bounds.bottom) / 2, (work.top + work.bottom) / 2, 1);

  const SIZE client = ClientSizeOf(window);
  EXPECT_EQ(PixelOf(window, client.cx / 2, client.cy / 2), RGB(255, 255, 255));

  // Hidden and shown again: DoShow runs at each return.
  form.Hide();
  EXPECT_FALSE(IsWindowVisible(window));
  form.Show();
  EXPECT_EQ(form.Shows, 2);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(Win32Backend, WindowProcedureSeesMessagesAsWindowsSendsThemAndLeavesTheRestToWindows) {
  struct TProbeForm : Ui::TForm {
    using Ui::TForm::TForm;
    std::vector<Ui::TMessage> Seen;
    void WndProc(Ui::TMessage& message) override {
      if (message.Msg == WM_POWERBROADCAST || message.Msg == WM_SYSCOMMAND || message.Msg == WM_CLOSE)
        Seen.push_back(message);
      if (message.Msg == WM_POWERBROADCAST) {
        message.Result = 1;
        return;
      }
      Ui::TForm::WndProc(message);
    }
  } form(nullptr);
  form.SetSize(400, 300);
  form.Show();
  HWND window = WindowOf(form);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));

  PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  ASSERT_TRUE(PumpUntil([&] { return !form.Seen.empty(); }));
  EXPECT_EQ(form.Seen[0].Msg, static_cast<uint32_t>(WM_POWERBROADCAST));
  EXPECT_EQ(form.Seen[0].WParam, static_cast<uintptr_t>(PBT_APMRESUMESUSPEND));
  EXPECT_EQ(SendMessageW(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 1);

  // Left alone, the minimise command minimises, as DefWindowProc does.
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(form.WindowState(), Ui::TWindowState::wsMinimized);
  form.SetWindowState(Ui::TWindowState::wsNormal);
  EXPECT_FALSE(IsIconic(window));

  // Closing hides the window; the window itself stays until the form goes.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(Win32Backend, RightToLeftFormIsMirrored) {
  Ui::TForm form(nullptr);
  EXPECT_FALSE(GetWindowLongPtrW(WindowOf(form), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  form.SetBiDiMode(Ui::TBiDiMode::bdRightToLeft);
  EXPECT_TRUE(GetWindowLongPtrW(WindowOf(form), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  form.SetBiDiMode(Ui::TBiDiMode::bdLeftToRight);
  EXPECT_FALSE(GetWindowLongPtrW(WindowOf(form), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
}

// The overlay's windows in a main window: the panel on top of every other child, the
// label its one child; null where they are not.
struct TOverlayWindows {
  HWND Panel = nullptr;
  HWND Label = nullptr;
};
TOverlayWindows OverlayOf(HWND window) {
  TOverlayWindows overlay;
  const std::vector<HWND> children = ChildrenOf(window);
  if (children.empty() || ClassOf(children.front()) != "PellokinPanel") return overlay;
  overlay.Panel = children.front();
  const std::vector<HWND> panelChildren = ChildrenOf(overlay.Panel);
  if (panelChildren.size() == 1 && ClassOf(panelChildren.front()) == "PellokinLabel")
    overlay.Label = panelChildren.front();
  return overlay;
}

TEST_F(Win32Backend, OverlayCoversTheClientAreaFollowsItsSizeAndItsDotsMove) {
  TestSupport::TScriptedWebView webView;
  TMainForm form(nullptr);
  form.Show();
  HWND window = WindowOf(form);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  const TOverlayWindows overlay = OverlayOf(window);
  ASSERT_NE(overlay.Panel, nullptr);
  ASSERT_NE(overlay.Label, nullptr);
  HWND panel = overlay.Panel;
  HWND label = overlay.Label;
  EXPECT_EQ(TextOf(label), L"Loading ...\r\nPlease wait...");

  for (const SIZE outer : {SIZE{900, 600}, SIZE{500, 300}}) {
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER);
    const SIZE client = ClientSizeOf(window);
    const SIZE panelSize = ClientSizeOf(panel);
    EXPECT_EQ(panelSize.cx, client.cx);
    EXPECT_EQ(panelSize.cy, client.cy);
    const SIZE labelSize = ClientSizeOf(label);
    EXPECT_EQ(labelSize.cx, client.cx);
    EXPECT_EQ(labelSize.cy, client.cy);
  }
  // White where there is no text; the text's colour (0x1F2937) in the middle band, once
  // the label has painted at its new size.
  const auto textColourSeen = [&] {
    const SIZE size = ClientSizeOf(label);
    HDC dc = GetDC(label);
    bool seen = false;
    for (int y = size.cy / 2 - 30; y < size.cy / 2 + 30 && !seen; ++y)
      for (int x = 0; x < size.cx && !seen; ++x) seen = GetPixel(dc, x, y) == RGB(55, 41, 31);
    ReleaseDC(label, dc);
    return seen;
  };
  EXPECT_TRUE(PumpUntil(textColourSeen));
  EXPECT_EQ(PixelOf(label, 2, 2), RGB(255, 255, 255));

  // The dots move on the window's own 350 ms timer.
  ASSERT_TRUE(PumpUntil([&] { return TextOf(label).rfind(L"Loading ....", 0) == 0; }, 10000));
}

TEST_F(Win32Backend, DpiChangeTakesTheSuggestedBoundsAndRescalesTheOverlayText) {
  TestSupport::TScriptedWebView webView;
  TMainForm form(nullptr);
  form.Show();
  HWND window = WindowOf(form);
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
  HWND label = OverlayOf(window).Label;
  ASSERT_NE(label, nullptr);
  // Small enough that the window at one and a half times the scale fits any test screen.
  SetWindowPos(window, nullptr, 40, 30, 640, 410, SWP_NOZORDER);
  // The first line ("Loading ..." and the dots) keeps its glyphs while the overlay
  // shows; the second gains the seconds after a while.
  const auto textHeight = [&] { return FirstLineHeight(label, RGB(55, 41, 31)); };
  ASSERT_TRUE(PumpUntil([&] { return textHeight() > 0; }));
  PumpFor(200);
  const int before = textHeight();

  // As Windows sends it when the window moves to a monitor of another scale: the new
  // DPI in both halves of wParam, the suggested window rectangle in lParam.
  const UINT dpi = DpiOf(window);
  const UINT newDpi = dpi * 3 / 2;
  RECT suggested{60, 50, 60 + 960, 50 + 615};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
  RECT bounds{};
  GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.left, suggested.left);
  EXPECT_EQ(bounds.top, suggested.top);
  EXPECT_EQ(bounds.right, suggested.right);
  EXPECT_EQ(bounds.bottom, suggested.bottom);
  EXPECT_EQ(ClientSizeOf(label).cx, ClientSizeOf(window).cx);
  EXPECT_EQ(ClientSizeOf(label).cy, ClientSizeOf(window).cy);

  // The overlay's text is drawn half as tall again (give or take the rounding of the
  // font's height and of the glyphs' edges).
  const int expected = before * 3 / 2;
  EXPECT_TRUE(PumpUntil([&] { return std::abs(textHeight() - expected) <= std::max(2, expected / 10); }))
      << "text " << before << " px tall at " << dpi << " DPI, " << textHeight() << " px at " << newDpi;

  // A size given afterwards is scaled at the new DPI.
  form.SetSize(400, 300);
  GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, MulDiv(400, static_cast<int>(newDpi), 96));
  EXPECT_EQ(bounds.bottom - bounds.top, MulDiv(300, static_cast<int>(newDpi), 96));
}

// ---- Timers, hand-over, message box

TEST_F(Win32Backend, TimerFiresOnTheLoopAndMayFreeItself) {
  int fired = 0;
  auto* timer = new Ui::TTimer(nullptr);
  timer->SetInterval(30);
  const auto start = std::chrono::steady_clock::now();
  timer->SetOnTimer([&](Ui::TComponent*) {
    if (++fired == 3) Ui::FreeAndNil(timer);
  });
  ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
  PumpFor(150);
  EXPECT_EQ(fired, 3);
}

TEST_F(Win32Backend, SynchronizeRunsOnTheUiThreadAndComIsASingleThreadedApartment) {
  const DWORD uiThread = GetCurrentThreadId();
  DWORD ranOn = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    Ui::Application->Synchronize([&] { ranOn = GetCurrentThreadId(); });
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, uiThread);

  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
  EXPECT_TRUE(type == APTTYPE_MAINSTA || type == APTTYPE_STA) << type;
}

TEST_F(Win32Backend, MessageBoxIsTaskModalCentredWithOneTextOkAndNoIcon) {
  Ui::TForm form(nullptr);
  form.SetSize(300, 200);
  form.Show();
  HWND formWindow = WindowOf(form);
  struct TSeen {
    std::wstring Text;
    bool HasIcon = true;
    bool HasOk = false;
    bool HasCancel = true;
    bool FormEnabled = true;
    RECT Bounds{};
  } seen;
  std::atomic<bool> found{false};
  std::thread watcher([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    HWND box = nullptr;
    while (box == nullptr && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      box = FindWindowW(L"#32770", nullptr);
      if (box != nullptr && !IsWindowVisible(box)) box = nullptr;
    }
    if (box == nullptr) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);  // the message box's text
    seen.Text = text;
    HWND icon = GetDlgItem(box, 0x14);
    seen.HasIcon = icon != nullptr && IsWindowVisible(icon);
    seen.HasOk = GetDlgItem(box, IDOK) != nullptr;
    seen.HasCancel = GetDlgItem(box, IDCANCEL) != nullptr && IsWindowVisible(GetDlgItem(box, IDCANCEL));
    seen.FormEnabled = IsWindowEnabled(formWindow) != FALSE;
    GetWindowRect(box, &seen.Bounds);
    found = true;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Ui::ShowMessageBox("Something failed: detail");
  watcher.join();
  ASSERT_TRUE(found.load());
  EXPECT_EQ(seen.Text, L"Something failed: detail");
  EXPECT_FALSE(seen.HasIcon);
  EXPECT_TRUE(seen.HasOk);
  EXPECT_FALSE(seen.HasCancel);
  EXPECT_FALSE(seen.FormEnabled);  // task-modal: the thread's windows wait
  EXPECT_TRUE(IsWindowEnabled(formWindow));
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT work = WorkAreaOf(formWindow);
  // Centred on the screen (Windows takes the work area; a few pixels either way).
  const long centreX = (seen.Bounds.left + seen.Bounds.right) / 2;
  const long centreY = (seen.Bounds.top + seen.Bounds.bottom) / 2;
  EXPECT_NEAR(centreX, (work.left + work.right) / 2, 40) << screen.right;
  EXPECT_NEAR(centreY, (work.top + work.bottom) / 2, 40) << screen.bottom;
}

// ---- Tray icon

HWND TrayWindow() { return FindWindowW(L"PellokinTrayIcon", nullptr); }

// Whether the shell has an icon of the window (NIM_MODIFY fails for one it lacks).
bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_F(Win32BackendTray, TrayIconComesBackAfterTaskbarCreatedAndLeavesNoGhost) {
  auto* icon = new Ui::TTrayIcon(nullptr);
  int clicks = 0;
  icon->OnDblClick = [&](Ui::TComponent*) { ++clicks; };
  icon->SetHint("Pellokin tray test");
  icon->SetVisible(true);
  ASSERT_TRUE(icon->Embedded());
  HWND window = TrayWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ShellHasIcon(window));

  // The shell starts again without the icon; its broadcast brings the icon back.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(ShellHasIcon(window));
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(ShellHasIcon(window));
  EXPECT_TRUE(icon->Embedded());

  // The double-click message as the shell sends it.
  SendMessageW(window, WM_APP + 0x100, 1, WM_LBUTTONDBLCLK);
  SendMessageW(window, WM_APP + 0x100, 1, WM_LBUTTONDOWN);
  EXPECT_EQ(clicks, 1);

  Ui::FreeAndNil(icon);
  EXPECT_FALSE(ShellHasIcon(window));
}

// What the menu showed while it was open. (Whether the icon's hidden window was in
// front then cannot be seen here: Wine puts no hidden window in front.)
struct TMenuSeen {
  std::vector<std::wstring> Lines;
};
TMenuSeen* gMenuSeen = nullptr;

// Runs inside the menu's own loop: reads the open menu, then picks its second line
// with the keyboard.
void CALLBACK PickSecondMenuLine(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menuWindow = FindWindowW(L"#32768", nullptr);
  if (menuWindow == nullptr || !IsWindowVisible(menuWindow)) return;  // not open yet
  KillTimer(nullptr, timer);
  auto* menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    gMenuSeen->Lines.emplace_back(text);
  }
  for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
    PostMessageW(menuWindow, WM_KEYDOWN, key, 1);
    PostMessageW(menuWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
}

TEST_F(Win32BackendTray, TrayIconMenuOpensOnTheRightButtonAndReportsThePick) {
  auto icon = std::make_unique<Ui::TTrayIcon>(nullptr);
  std::vector<size_t> picks;
  icon->SetMenu({{"Anzeigen", [&](Ui::TComponent*) { picks.push_back(0); }},
                 {"Выход", [&](Ui::TComponent*) { picks.push_back(1); }}});
  icon->SetVisible(true);
  HWND window = TrayWindow();
  ASSERT_NE(window, nullptr);

  TMenuSeen seen;
  gMenuSeen = &seen;
  SetTimer(nullptr, 0, 100, &PickSecondMenuLine);
  // The shell's message for a right-button release on the icon; it returns once the
  // menu has closed.
  SendMessageW(window, WM_APP + 0x100, 1, WM_RBUTTONUP);
  gMenuSeen = nullptr;
  EXPECT_EQ(seen.Lines, (std::vector<std::wstring>{L"Anzeigen", Platform::Utf8ToWide("Выход")}));
  EXPECT_EQ(picks, (std::vector<size_t>{1}));
  MSG posted{};
  EXPECT_TRUE(PeekMessageW(&posted, window, WM_NULL, WM_NULL, PM_REMOVE)) << "the WM_NULL after the menu";

  // A menu closed without a pick reports none; the left button opens no menu.
  SendMessageW(window, WM_APP + 0x100, 1, WM_LBUTTONUP);
  EXPECT_FALSE(PeekMessageW(&posted, window, WM_NULL, WM_NULL, PM_REMOVE));
  EXPECT_EQ(picks.size(), 1u);
}

}  // namespace
