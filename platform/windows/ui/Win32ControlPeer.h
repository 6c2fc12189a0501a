#pragma once
// The Win32 side of a control. Every control is a window of its own: a form is a
// top-level window, every other control a child window of its parent's window. A child
// comes to life under a hidden parking window and moves into its parent's window when
// it is placed there; a new child goes on top of its siblings, and an alClient child
// fills its parent's client area (laid out on the parent's WM_SIZE).
//
// A backend for a control of its own (the browser host) derives its peer from
// TWin32ControlPeer<IControlPeer-derived interface> and passes it to
// TControl::AttachPeer; its window's messages arrive in HandleMessage.

#include <windows.h>

#include "platform/ui/UiBackend.h"
#include "platform/windows/ui/Win32Handles.h"

namespace Ui::Win32 {

// A window of the layer: owns its HWND; its messages go to HandleMessage, which an
// exception never leaves (it goes to the application's handler).
class TWindow {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return FHandle.Get(); }

  // The window procedure of every window class of the layer.
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Creates the window of a class that RegisterWindowClass registered. Raises
  // EUiError when Windows refuses.
  void CreateHandle(const wchar_t* className, DWORD exStyle, DWORD style, HWND parent, const wchar_t* caption = L"");
  // The window's messages, once CreateHandle has returned; those of the creation
  // itself get the default handling.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Messages stop reaching HandleMessage (a derived destructor calls it first).
  void StopMessages() { FCreated = false; }

 private:
  TWindowHandle FHandle;
  bool FCreated = false;
};

// Registers a window class of the layer once per process, with TWindow's window
// procedure and the arrow cursor.
void RegisterWindowClass(const wchar_t* className, UINT style = CS_DBLCLKS);

// The hidden top-level window under which child windows wait for their parent.
HWND ParkingWindow();

// Window layout shared by every control of the layer, whatever its backend.
void SetWindowAlign(HWND window, TAlign align);
// Gives every alClient child window of the window its whole client area.
void LayoutChildren(HWND window);
// Puts a child window into a parent window, on top of its siblings, and lays it out.
void InsertChildWindow(HWND parent, HWND child);
// Takes a child window out of a parent window (back under the parking window).
void RemoveChildWindow(HWND parent, HWND child);
// Paints the part of the parent's background that lies under the child window.
void PaintParentBackground(HWND child, HDC dc);

// The DPI that a window of the layer is laid out and drawn at: the one that its
// top-level window's last WM_DPICHANGED carried (the form library scales with the
// message's DPI), else the window's own; 96 when Windows tells none.
UINT WindowDpi(HWND window);
// Records the DPI that a top-level window's WM_DPICHANGED carried.
void SetWindowDpi(HWND topLevel, UINT dpi);

// The class name of a plain child window (no painting of its own but its colour).
extern const wchar_t* const kChildWindowClass;

// A window's background colour, and the brush that paints it (made when first needed).
class TBackground {
 public:
  void SetColor(TColor color) {
    FColor = color;
    FBrush.Reset();
  }
  HBRUSH Brush() {
    if (!FBrush) FBrush.Reset(CreateSolidBrush(FColor));
    return FBrush.Get();
  }
  // Fills the window's client area, as WM_ERASEBKGND asks.
  void Erase(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, Brush());
  }

 private:
  TColor FColor = clWhite;
  TBrushHandle FBrush;
};

// The parts that every control peer shares: one child window (made by the peer's
// constructor, or by the derived class with CreateHandle first) with the usual
// placement in its parent.
template <class TInterface>
class TWin32ControlPeer : public TInterface, public TWindow {
 public:
  // A plain child window of the given class under the parking window.
  explicit TWin32ControlPeer(const wchar_t* className = kChildWindowClass, DWORD exStyle = 0) {
    RegisterWindowClass(className);
    CreateHandle(className, exStyle | WS_EX_NOPARENTNOTIFY, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 ParkingWindow());
  }

  void* NativeHandle() override { return Handle(); }
  void InsertChild(IControlPeer& child) override { InsertChildWindow(Handle(), static_cast<HWND>(child.NativeHandle())); }
  void RemoveChild(IControlPeer& child) override { RemoveChildWindow(Handle(), static_cast<HWND>(child.NativeHandle())); }
  void SetAlign(TAlign align) override { SetWindowAlign(Handle(), align); }
  void SetVisible(bool visible) override { ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE); }
  void SetColor(TColor color) override {
    FBackground.SetColor(color);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void SetRightToLeft(bool rightToLeft) override {
    FRightToLeft = rightToLeft;
    InvalidateRect(Handle(), nullptr, TRUE);
  }
  void BringToFront() override {
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  void Invalidate() override { InvalidateRect(Handle(), nullptr, TRUE); }
  void Update() override { UpdateWindow(Handle()); }

 protected:
  // The control's colour as a brush.
  HBRUSH ColorBrush() { return FBackground.Brush(); }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SIZE) LayoutChildren(Handle());
    if (msg == WM_ERASEBKGND) {
      FBackground.Erase(Handle(), reinterpret_cast<HDC>(wParam));
      return 1;
    }
    return TWindow::HandleMessage(msg, wParam, lParam);
  }

  bool FRightToLeft = false;

 private:
  TBackground FBackground;
};

}  // namespace Ui::Win32
