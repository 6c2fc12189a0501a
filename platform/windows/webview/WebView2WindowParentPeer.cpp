// The window parent on Win32: a plain child window in which the controller draws. Its
// client area is the controller's bounds; its visibility is the controller's.
#include <windows.h>

#include "platform/ui/UiBackend.h"
#include "platform/windows/webview/WebViewWindows.h"

namespace Platform {

namespace {

constexpr const wchar_t* kWindowParentClass = L"PellokinWVWindowParent";

// A window parent exists before it is placed in its parent control; until then its
// window waits under a hidden top-level window of the thread.
HWND ParkingWindow() {
  static HWND parking = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
  return parking;
}

class TWebView2WindowParentPeer final : public IWVWindowParentPeer {
 public:
  TWebView2WindowParentPeer() {
    RegisterClassOnce();
    FWindow = CreateWindowExW(0, kWindowParentClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              ParkingWindow(), nullptr, GetModuleHandleW(nullptr), this);
    if (FWindow == nullptr) throw Ui::EUiError("The web view's window cannot be created.");
  }
  ~TWebView2WindowParentPeer() override {
    if (IsWindow(FWindow)) {
      SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      DestroyWindow(FWindow);
    }
    if (FBrush) DeleteObject(FBrush);
  }

  void* NativeHandle() override { return FWindow; }
  void InsertChild(Ui::IControlPeer& child) override { SetParent(static_cast<HWND>(child.NativeHandle()), FWindow); }
  void RemoveChild(Ui::IControlPeer& child) override {
    HWND window = static_cast<HWND>(child.NativeHandle());
    if (GetParent(window) == FWindow) SetParent(window, ParkingWindow());
  }
  void SetAlign(Ui::TAlign align) override {
    FAlign = align;
    FitToParent();
  }
  void SetVisible(bool visible) override {
    ShowWindow(FWindow, visible ? SW_SHOWNA : SW_HIDE);
    if (ICoreWebView2Controller* controller = ControllerIn(FWindow)) controller->put_IsVisible(visible ? TRUE : FALSE);
  }
  void SetColor(Ui::TColor color) override {
    if (FBrush) DeleteObject(FBrush);
    FBrush = CreateSolidBrush(static_cast<COLORREF>(color));
    InvalidateRect(FWindow, nullptr, TRUE);
  }
  void SetRightToLeft(bool) override {}  // the page lays itself out
  void BringToFront() override { SetWindowPos(FWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
  void Invalidate() override { InvalidateRect(FWindow, nullptr, TRUE); }
  void Update() override { UpdateWindow(FWindow); }

  void UpdateSize() override {
    FitToParent();
    FitController();
  }

 private:
  static void RegisterClassOnce() {
    static const ATOM atom = [] {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.lpfnWndProc = &TWebView2WindowParentPeer::WindowProc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      windowClass.lpszClassName = kWindowParentClass;
      return RegisterClassExW(&windowClass);
    }();
    (void)atom;
  }

  // An alClient window parent fills its parent's client area.
  void FitToParent() {
    HWND parent = GetParent(FWindow);
    if (FAlign != Ui::TAlign::alClient || parent == nullptr || parent == ParkingWindow()) return;
    RECT area{};
    GetClientRect(parent, &area);
    SetWindowPos(FWindow, nullptr, 0, 0, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void FitController() {
    ICoreWebView2Controller* controller = ControllerIn(FWindow);
    if (controller == nullptr) return;
    RECT bounds{};
    GetClientRect(FWindow, &bounds);
    controller->put_Bounds(bounds);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWebView2WindowParentPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_SIZE:
        if (self) self->FitController();
        break;
      case WM_ERASEBKGND:
        if (self && self->FBrush) {
          RECT area{};
          GetClientRect(window, &area);
          FillRect(reinterpret_cast<HDC>(wParam), &area, self->FBrush);
          return 1;
        }
        break;
      default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND FWindow = nullptr;
  HBRUSH FBrush = nullptr;
  Ui::TAlign FAlign = Ui::TAlign::alNone;
};

}  // namespace

std::unique_ptr<IWVWindowParentPeer> MakeWebView2WindowParentPeer() {
  return std::make_unique<TWebView2WindowParentPeer>();
}

}  // namespace Platform
