// The windows of the layer: the window procedure that reaches the peers, the window
// classes, the parking window and the placement of child windows.
#include <exception>
#include <string>

#include "platform/ui/Forms.h"
#include "platform/windows/SystemMessage.h"
#include "platform/windows/ui/Win32ControlPeer.h"

namespace Ui::Win32 {
namespace {

// Ties each window to a C++ object. CreateHandle passes the object through CreateWindowExW,
// WindowProc stores it in the window's user data at WM_NCCREATE, and later messages reach the
// virtual HandleMessage while FCreated is set. The fill alignment and the announced DPI are kept
// as window properties, so the free functions work on a plain HWND without knowing its object. A
// child taken out of its parent is moved to the hidden parking window.
constexpr const wchar_t* kAlignProperty = L"Pellokin.Align";
constexpr const wchar_t* kDpiProperty = L"Pellokin.Dpi";
constexpr UINT kDefaultDpi = 96;
constexpr const wchar_t* kParkingClass = L"PellokinParking";

// A window's properties go before the window does.
void RemoveProperties(HWND window) {
  RemovePropW(window, kAlignProperty);
  RemovePropW(window, kDpiProperty);
}

}  // namespace

const wchar_t* const kChildWindowClass = L"PellokinChild";

TWindow::~TWindow() {
  if (!FHandle) return;
  FCreated = false;  // the rest of the object is gone: no more messages to it
  // FHandle is destroyed only after this body, so a message that arrives meanwhile finds no object
  // and gets the default handling.
  SetWindowLongPtrW(FHandle.Get(), GWLP_USERDATA, 0);
  RemoveProperties(FHandle.Get());
}

void TWindow::CreateHandle(const wchar_t* className, DWORD exStyle, DWORD style, HWND parent, const wchar_t* caption) {
  HWND window = CreateWindowExW(exStyle, className, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, parent, nullptr, GetModuleHandleW(nullptr), this);
  if (window == nullptr) throw EUiError("A window could not be created: " + Platform::SystemErrorMessage(GetLastError()));
  FHandle.Reset(window);
  // Set only now that FHandle holds the window: messages sent during CreateWindowExW, WM_CREATE
  // among them, get the default handling and never reach HandleMessage.
  FCreated = true;
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(Handle(), msg, wParam, lParam);
}

LRESULT CALLBACK TWindow::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that come before WM_NCCREATE, and for the parking window, which is created
  // without an object.
  auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (msg == WM_NCDESTROY && self != nullptr) {
    // Destroyed from outside (with its parent, say): the object no longer owns it.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    RemoveProperties(window);
    self->FCreated = false;
    self->FHandle.Release();
    return DefWindowProcW(window, msg, wParam, lParam);
  }
  if (self == nullptr || !self->FCreated) return DefWindowProcW(window, msg, wParam, lParam);
  // Nothing may unwind through the system's frames.
  try {
    return self->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(EUiError("Unknown error in a window procedure."));
  }
  // After an exception the message counts as handled, with result 0.
  return 0;
}

// May be called again for the same name: a class that exists is left as it is, so the style of the
// first registration stays.
void RegisterWindowClass(const wchar_t* className, UINT style) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = &TWindow::WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = className;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw EUiError("A window class could not be registered: " + Platform::SystemErrorMessage(GetLastError()));
}

// If the creation throws, the static stays uninitialised and the next call tries again.
HWND ParkingWindow() {
  // Lives as long as the process; a tool window that is never shown.
  static const TWindowHandle parking = [] {
    RegisterWindowClass(kParkingClass, 0);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kParkingClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr)
      throw EUiError("The parking window could not be created: " + Platform::SystemErrorMessage(GetLastError()));
    return TWindowHandle(window);
  }();
  return parking.Get();
}

// Any value but alClient only removes the mark: the window keeps its present bounds.
void SetWindowAlign(HWND window, TAlign align) {
  if (align == TAlign::alClient)
    SetPropW(window, kAlignProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  else
    RemovePropW(window, kAlignProperty);
  if (HWND parent = GetParent(window); parent != nullptr) LayoutChildren(parent);
}

void LayoutChildren(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetPropW(child, kAlignProperty) == nullptr) continue;
    RECT bounds{};
    GetWindowRect(child, &bounds);
    // From screen to client coordinates: with the client origin at (108,130) on the screen, a
    // child at (108,130)-(508,430) becomes (0,0)-(400,300). It is skipped below if the client area
    // is 400 by 300.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&bounds), 2);
    if (bounds.left == client.left && bounds.top == client.top && bounds.right == client.right &&
        bounds.bottom == client.bottom)
      continue;
    // SWP_NOZORDER keeps the sibling order that this loop is walking.
    SetWindowPos(child, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void InsertChildWindow(HWND parent, HWND child) {
  if (child == nullptr) return;
  SetParent(child, parent);
  // Goes above its new siblings with position and size unchanged; the layout after it resizes only
  // children marked alClient.
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  LayoutChildren(parent);
}

// A child that has since moved to another parent is left there. Parking keeps the child's window
// alive when the old parent is destroyed, since Windows destroys children with their parent.
void RemoveChildWindow(HWND parent, HWND child) {
  if (child != nullptr && GetParent(child) == parent) SetParent(child, ParkingWindow());
}

// The DPI set on the top-level window wins over the system's answer: after SetWindowDpi(top, 144)
// every child of it reads 144. A stored 0 looks the same as no property.
UINT WindowDpi(HWND window) {
  HWND topLevel = GetAncestor(window, GA_ROOT);
  const auto announced = reinterpret_cast<UINT_PTR>(GetPropW(topLevel != nullptr ? topLevel : window, kDpiProperty));
  if (announced != 0) return static_cast<UINT>(announced);
  const UINT dpi = GetDpiForWindow(window);
  return dpi != 0 ? dpi : kDefaultDpi;
}

void SetWindowDpi(HWND topLevel, UINT dpi) {
  SetPropW(topLevel, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(dpi)));
}

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  if (parent == nullptr) return;
  POINT origin{0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT previous{};
  // For a child at (20,30) in its parent, the origin becomes (20,30), so what the parent paints
  // there lands on the child's (0,0). The old origin is put back afterwards because the caller
  // goes on using the DC.
  OffsetWindowOrgEx(dc, origin.x, origin.y, &previous);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SetWindowOrgEx(dc, previous.x, previous.y, nullptr);
}

}  // namespace Ui::Win32
