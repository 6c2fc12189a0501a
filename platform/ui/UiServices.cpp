// The free functions of the layer, answered by the application's backend.
#include "platform/ui/Dialogs.h"
#include "platform/ui/TickCount.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UiLanguage.h"

namespace Ui {

IUiBackend& UiBackend() { return Application->Backend(); }

void ShowMessageBox(const std::string& text) { UiBackend().ShowMessageBox(text); }

uint32_t GetTickCount() { return UiBackend().TickCount(); }

uint16_t GetUserDefaultUILanguage() { return UiBackend().UserDefaultUILanguage(); }

uint16_t GetSystemDefaultUILanguage() { return UiBackend().SystemDefaultUILanguage(); }

}  // namespace Ui
