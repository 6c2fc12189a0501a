#pragma once
// Window messages as the form's window procedure receives them. On Windows the
// constants come from the system's own headers; elsewhere the backend produces the
// same numbers, so that a form's WndProc reads alike on every platform.

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_POWERBROADCAST = 0x0218;

// wParam of WM_SYSCOMMAND (low 16 bits).
constexpr uintptr_t SC_MINIMIZE = 0xF020;

// wParam of WM_SIZE.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;

// wParam of WM_POWERBROADCAST.
constexpr uintptr_t PBT_APMSUSPEND = 0x04;
constexpr uintptr_t PBT_APMRESUMESUSPEND = 0x07;
constexpr uintptr_t PBT_APMRESUMEAUTOMATIC = 0x12;
#endif

namespace Ui {

// The layer's own notification: the form is about to become visible. Sent through
// the window procedure before the window reaches the screen; the base form answers
// it with DoShow. Outside the system's message range on every platform.
constexpr uint32_t CM_SHOWING = 0xB012;

// One message, as Windows delivers it: number, two parameters and the answer.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

}  // namespace Ui
