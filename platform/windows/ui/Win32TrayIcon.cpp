// The notification-area icon on Shell_NotifyIconW. Each icon has a hidden top-level
// window of its own: it receives the icon's mouse messages and the "TaskbarCreated"
// broadcast (which message-only windows never see), after which the icon is added again.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/TrayIcon.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/ui/Win32ControlPeer.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {
namespace {

constexpr const wchar_t* kTrayWindowClass = L"PellokinTrayIcon";
constexpr UINT kTrayCallbackMessage = WM_APP + 0x100;
constexpr UINT kTrayIconId = 1;

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

class TWin32TrayIconPeer final : public ITrayIconPeer, public TWindow {
 public:
  explicit TWin32TrayIconPeer(TTrayIcon& icon) : FIcon(icon) {
    RegisterWindowClass(kTrayWindowClass, 0);
    CreateHandle(kTrayWindowClass, WS_EX_TOOLWINDOW, WS_POPUP, nullptr);
    // An elevated process would not hear the broadcast of a shell that runs unelevated.
    ChangeWindowMessageFilterEx(Handle(), TaskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
    FData.cbSize = sizeof FData;
    FData.hWnd = Handle();
    FData.uID = kTrayIconId;
    FData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FData.uCallbackMessage = kTrayCallbackMessage;
    FData.hIcon = DefaultIcon();
  }
  ~TWin32TrayIconPeer() override {
    StopMessages();
    Remove();  // no ghost icon stays behind
  }

  void SetVisible(bool visible) override {
    FVisible = visible;
    if (visible)
      Add();
    else
      Remove();
  }
  void SetHint(const std::string& hint) override {
    // The tool tip holds at most 127 characters; a surrogate pair is not cut in half.
    std::wstring tip = Platform::Utf8ToWide(hint);
    const size_t limit = sizeof FData.szTip / sizeof FData.szTip[0] - 1;
    if (tip.size() > limit) {
      tip.resize(limit);
      if (tip.back() >= 0xD800 && tip.back() <= 0xDBFF) tip.pop_back();
    }
    tip.copy(FData.szTip, tip.size());
    FData.szTip[tip.size()] = L'\0';
    Modify();
  }
  void SetIcon(const TIcon& icon) override {
    FData.hIcon = icon.Handle != 0 && icon.Handle != -1 ? reinterpret_cast<HICON>(icon.Handle) : DefaultIcon();
    Modify();
  }
  bool Embedded() override { return FAdded; }
  void SetMenu(const std::vector<std::string>& captions) override { FMenu = captions; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kTrayCallbackMessage) {
      if (LOWORD(lParam) == WM_LBUTTONDBLCLK) RunGuarded([&] { FIcon.DblClick(); });
      // The right button's release, or the menu key (WM_CONTEXTMENU) on newer shells.
      if (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU) ShowMenu();
      return 0;
    }
    if (msg == TaskbarCreatedMessage()) {
      // The shell (Explorer) has started again with an empty notification area.
      FAdded = false;
      if (FVisible) Add();
      return 0;
    }
    return TWindow::HandleMessage(msg, wParam, lParam);
  }

 private:
  // The system's application icon, shared: never destroyed.
  static HICON DefaultIcon() { return LoadIconW(nullptr, IDI_APPLICATION); }

  void Add() {
    if (!FAdded) FAdded = Shell_NotifyIconW(NIM_ADD, &FData) != FALSE;
  }
  void Remove() {
    if (FAdded) Shell_NotifyIconW(NIM_DELETE, &FData);
    FAdded = false;
  }
  void Modify() {
    if (FAdded) Shell_NotifyIconW(NIM_MODIFY, &FData);
  }

  // The menu at the pointer. The window must be in the foreground first, or the menu
  // does not close when the user clicks elsewhere; the posted WM_NULL afterwards lets
  // the next opening work (the documented sequence for notification icons).
  void ShowMenu() {
    if (FMenu.empty()) return;
    const std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)> menu(CreatePopupMenu(), &DestroyMenu);
    if (!menu) return;
    for (size_t i = 0; i < FMenu.size(); ++i)
      AppendMenuW(menu.get(), MF_STRING, i + 1, Platform::Utf8ToWide(FMenu[i]).c_str());
    POINT at{};
    GetCursorPos(&at);
    ::SetForegroundWindow(Handle());
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON |
                       (GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    const BOOL picked = TrackPopupMenu(menu.get(), flags, at.x, at.y, 0, Handle(), nullptr);
    PostMessageW(Handle(), WM_NULL, 0, 0);
    if (picked > 0) RunGuarded([&] { FIcon.MenuItemClick(static_cast<size_t>(picked) - 1); });
  }

  TTrayIcon& FIcon;
  NOTIFYICONDATAW FData{};
  std::vector<std::string> FMenu;
  bool FVisible = false;
  bool FAdded = false;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon) { return std::make_unique<TWin32TrayIconPeer>(icon); }

}  // namespace Ui::Win32
