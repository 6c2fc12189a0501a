// The form's top-level window: caption, outer size scaled with the monitor's DPI,
// centring on the work area, white background, right-to-left layout, show and hide
// with the window state, and the window procedure through TControl::Perform.
#include <optional>
#include <string>

#include "platform/ui/Forms.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/ui/Win32ControlPeer.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {
namespace {

constexpr const wchar_t* kFormClass = L"PellokinForm";
constexpr int kDesignDpi = 96;

int ScaleForDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), kDesignDpi); }

class TWin32FormPeer final : public IFormPeer, public TWindow {
 public:
  explicit TWin32FormPeer(TForm& form) : FForm(form) {
    RegisterWindowClass(kFormClass);
    // An unowned top-level window with WS_EX_APPWINDOW has a task-bar button of its
    // own, which goes while the window is hidden.
    CreateHandle(kFormClass, WS_EX_APPWINDOW, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr);
    if (HICON large = ApplicationIconLarge())
      SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (HICON small = ApplicationIconSmall())
      SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // From here on the form hears its messages (before, it had no peer to answer with).
    FRouting = true;
  }
  ~TWin32FormPeer() override { StopMessages(); }

  void* NativeHandle() override { return Handle(); }
  void InsertChild(IControlPeer& child) override { InsertChildWindow(Handle(), static_cast<HWND>(child.NativeHandle())); }
  void RemoveChild(IControlPeer& child) override { RemoveChildWindow(Handle(), static_cast<HWND>(child.NativeHandle())); }
  // A top-level window is placed by its size and position, not aligned.
  void SetAlign(TAlign) override {}

  void SetVisible(bool visible) override {
    if (!visible) {
      ShowWindow(Handle(), SW_HIDE);
      return;
    }
    if (IsWindowVisible(Handle())) return;
    // The form library centres a poScreenCenter form each time it is shown.
    if (FCentred) ApplyBounds();
    int command = FShownBefore ? SW_SHOW : SW_SHOWNORMAL;
    if (FStateOnShow) {
      command = *FStateOnShow == TWindowState::wsMinimized   ? SW_SHOWMINIMIZED
                : *FStateOnShow == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED
                                                             : SW_SHOWNORMAL;
      FStateOnShow.reset();
    }
    FShownBefore = true;
    ShowWindow(Handle(), command);
  }
  void SetColor(TColor color) override {
    FBackground.SetColor(color);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void SetRightToLeft(bool rightToLeft) override {
    const LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    const LONG_PTR wanted = rightToLeft ? style | WS_EX_LAYOUTRTL : style & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL);
    if (wanted == style) return;
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, wanted);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void BringToFront() override { SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
  void Invalidate() override { InvalidateRect(Handle(), nullptr, TRUE); }
  void Update() override { UpdateWindow(Handle()); }

  void SetCaption(const std::string& caption) override { SetWindowTextW(Handle(), Platform::Utf8ToWide(caption).c_str()); }
  void SetSize(int width, int height) override {
    FWidth = width;
    FHeight = height;
    ApplyBounds();
  }
  void SetPosition(TPosition position) override {
    FCentred = position == TPosition::poScreenCenter;
    ApplyBounds();
  }
  TWindowState WindowState() override {
    if (IsIconic(Handle())) return TWindowState::wsMinimized;
    if (IsZoomed(Handle())) return TWindowState::wsMaximized;
    if (!IsWindowVisible(Handle()) && FStateOnShow) return *FStateOnShow;
    return TWindowState::wsNormal;
  }
  void SetWindowState(TWindowState state) override {
    // A hidden window takes the state when it is shown next.
    if (!IsWindowVisible(Handle())) {
      FStateOnShow = state;
      return;
    }
    ShowWindow(Handle(), state == TWindowState::wsMinimized   ? SW_MINIMIZE
                         : state == TWindowState::wsMaximized ? SW_MAXIMIZE
                                                              : SW_RESTORE);
  }
  void SetFocus() override { ::SetFocus(Handle()); }

  void DefaultHandler(TMessage& message) override {
    switch (message.Msg) {
      case WM_ERASEBKGND:
        FBackground.Erase(Handle(), reinterpret_cast<HDC>(message.WParam));
        message.Result = 1;
        return;
      case WM_DPICHANGED: {
        // The window follows its monitor's scale: it takes the bounds that Windows
        // suggests, and every control draws its text again at the new DPI.
        SetWindowDpi(Handle(), HIWORD(message.WParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(message.LParam);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        message.Result = 0;
        return;
      }
      default:
        message.Result = DefWindowProcW(Handle(), message.Msg, message.WParam, message.LParam);
        return;
    }
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (!FRouting) return TWindow::HandleMessage(msg, wParam, lParam);
    // alClient children take the new size before the form's Resize runs.
    if (msg == WM_SIZE) LayoutChildren(Handle());
    return FForm.Perform(msg, wParam, lParam);
  }

 private:
  // The outer size at the DPI of the window's monitor, and for poScreenCenter the
  // position in the middle of that monitor's work area (its top-left corner kept on
  // the work area when the window is larger).
  void ApplyBounds() {
    const UINT dpi = WindowDpi(Handle());
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    const int width = FWidth > 0 ? ScaleForDpi(FWidth, dpi) : bounds.right - bounds.left;
    const int height = FHeight > 0 ? ScaleForDpi(FHeight, dpi) : bounds.bottom - bounds.top;
    if (!FCentred) {
      SetWindowPos(Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int x = work.left + (work.right - work.left - width) / 2;
    int y = work.top + (work.bottom - work.top - height) / 2;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    SetWindowPos(Handle(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  TForm& FForm;
  bool FRouting = false;
  bool FShownBefore = false;
  bool FCentred = false;
  int FWidth = 0;
  int FHeight = 0;
  std::optional<TWindowState> FStateOnShow;
  TBackground FBackground;
};

}  // namespace

std::unique_ptr<IFormPeer> MakeFormPeer(TForm& form) { return std::make_unique<TWin32FormPeer>(form); }

}  // namespace Ui::Win32
