#pragma once
// The Win32 peers that the backend hands out, and what they share with it (internal to
// the Win32 backend).

#include <windows.h>

#include <exception>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiBackend.h"

namespace Ui::Win32 {

std::unique_ptr<IFormPeer> MakeFormPeer(TForm& form);
std::unique_ptr<IPanelPeer> MakePanelPeer();
std::unique_ptr<ILabelPeer> MakeLabelPeer();
std::unique_ptr<ITimerPeer> MakeTimerPeer(TTimer& timer);
std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon);
void ShowTaskModalMessageBox(const std::string& text);
uint16_t UserUiLanguage();
uint16_t SystemUiLanguage();

// The backend's hidden message-only window: timers and hand-overs from other threads.
HWND MessageWindow();
// The timer of a WM_TIMER id that the message window received; false when none has it.
bool DispatchTimer(UINT_PTR id);

// The program's MAINICON at the sizes Windows uses for a window (0 when it has none).
HICON ApplicationIconLarge();
HICON ApplicationIconSmall();

// Runs a callback from Windows: nothing may unwind through the system's frames, so an
// exception goes to the application's handler.
template <class TFunction>
void RunGuarded(TFunction&& function) {
  try {
    function();
  } catch (const std::exception& error) {
    Application->ShowException(error);
  } catch (...) {
  }
}

}  // namespace Ui::Win32
