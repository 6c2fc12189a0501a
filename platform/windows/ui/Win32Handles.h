#pragma once
// RAII for the handles of the window layer: windows, GDI objects, icons, the COM
// apartment of the user-interface thread and timer ids.

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace Ui::Win32 {

// Owns a handle and releases it with TRelease::Release; move-only.
template <class THandle, class TRelease>
class TOwnedHandle {
 public:
  TOwnedHandle() = default;
  explicit TOwnedHandle(THandle handle) : FHandle(handle) {}
  ~TOwnedHandle() { Reset(); }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  TOwnedHandle(TOwnedHandle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
  TOwnedHandle& operator=(TOwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FHandle = std::exchange(other.FHandle, nullptr);
    }
    return *this;
  }

  THandle Get() const { return FHandle; }
  explicit operator bool() const { return FHandle != nullptr; }
  void Reset(THandle handle = nullptr) {
    if (FHandle != nullptr) TRelease::Release(FHandle);
    FHandle = handle;
  }
  // Gives up ownership (the handle is gone already, or someone else frees it).
  THandle Release() { return std::exchange(FHandle, nullptr); }

 private:
  THandle FHandle = nullptr;
};

struct TDestroyWindow {
  static void Release(HWND handle) { DestroyWindow(handle); }
};
struct TDeleteGdiObject {
  static void Release(HGDIOBJ handle) { DeleteObject(handle); }
};
struct TDestroyIcon {
  static void Release(HICON handle) { DestroyIcon(handle); }
};
struct TDeleteDc {
  static void Release(HDC handle) { DeleteDC(handle); }
};

using TWindowHandle = TOwnedHandle<HWND, TDestroyWindow>;
using TBrushHandle = TOwnedHandle<HBRUSH, TDeleteGdiObject>;
using TFontHandle = TOwnedHandle<HFONT, TDeleteGdiObject>;
using TBitmapHandle = TOwnedHandle<HBITMAP, TDeleteGdiObject>;
using TIconHandle = TOwnedHandle<HICON, TDestroyIcon>;
using TMemoryDc = TOwnedHandle<HDC, TDeleteDc>;

// Selects a GDI object into a device context for the life of the object.
class TSelectObject {
 public:
  TSelectObject(HDC dc, HGDIOBJ object) : FDc(dc), FPrevious(SelectObject(dc, object)) {}
  ~TSelectObject() { SelectObject(FDc, FPrevious); }
  TSelectObject(const TSelectObject&) = delete;
  TSelectObject& operator=(const TSelectObject&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FPrevious;
};

// BeginPaint .. EndPaint.
class TPaintScope {
 public:
  explicit TPaintScope(HWND window) : FWindow(window), FDc(BeginPaint(window, &FPaint)) {}
  ~TPaintScope() { EndPaint(FWindow, &FPaint); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC Dc() const { return FDc; }

 private:
  HWND FWindow;
  PAINTSTRUCT FPaint{};
  HDC FDc;
};

// COM on this thread as a single-threaded apartment, for as long as the object lives.
class TComApartment {
 public:
  TComApartment() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TComApartment() {
    if (SUCCEEDED(FResult)) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
  // S_OK or S_FALSE (already a single-threaded apartment); RPC_E_CHANGED_MODE when the
  // thread had joined the multi-threaded one before.
  HRESULT Result() const { return FResult; }

 private:
  HRESULT FResult;
};

// One SetTimer id on a window, killed with the object.
class TTimerId {
 public:
  TTimerId() = default;
  TTimerId(HWND window, UINT_PTR id) : FWindow(window), FId(id) {}
  ~TTimerId() { Kill(); }
  TTimerId(const TTimerId&) = delete;
  TTimerId& operator=(const TTimerId&) = delete;
  TTimerId(TTimerId&& other) noexcept : FWindow(other.FWindow), FId(std::exchange(other.FId, 0)) {}
  TTimerId& operator=(TTimerId&& other) noexcept {
    if (this != &other) {
      Kill();
      FWindow = other.FWindow;
      FId = std::exchange(other.FId, 0);
    }
    return *this;
  }
  UINT_PTR Id() const { return FId; }
  void Kill() {
    if (FId != 0) KillTimer(FWindow, std::exchange(FId, 0));
  }

 private:
  HWND FWindow = nullptr;
  UINT_PTR FId = 0;
};

}  // namespace Ui::Win32
