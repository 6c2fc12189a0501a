// The interface language as Windows reports it.
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {

uint16_t UserUiLanguage() { return ::GetUserDefaultUILanguage(); }
uint16_t SystemUiLanguage() { return ::GetSystemDefaultUILanguage(); }

}  // namespace Ui::Win32
