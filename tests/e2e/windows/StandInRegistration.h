#pragma once
// The stand-in WebView2 runtime registered as an installed runtime in the test's own
// Wine prefix: the value that names its folder, as the runtime's updater writes it.

#include <windows.h>

namespace TestSupport {

// Under HKLM or HKCU (32-bit view); false when the registry refuses.
bool RegisterStandInRuntime(HKEY root);
// Removes the value from both hives, wherever it is.
void UnregisterStandInRuntime();

}  // namespace TestSupport
