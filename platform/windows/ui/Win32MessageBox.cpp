// The modal message box: one text, OK, no icon.
#include "platform/windows/Utf16.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {

void ShowTaskModalMessageBox(const std::string& text) {
  // No owner: Windows centres the box on the screen. Task-modal: every window of the
  // thread is disabled until the user closes it. The system's default caption applies.
  MessageBoxW(nullptr, Platform::Utf8ToWide(text).c_str(), nullptr, MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace Ui::Win32
