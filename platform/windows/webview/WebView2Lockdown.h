#pragma once
// What makes the WebView2 browser a shipped application's: its settings, written
// before the first navigation, and the refusal of every download and permission
// request. Developer tools, the default context menu and the browser's own shortcuts
// are on only in a build with developer tools (platform/DeveloperTools.h).

#include "platform/windows/webview/WebView2ComLockdown.h"

namespace Platform {

// Writes the settings table, through Settings8. The trace names every interface the
// runtime lacks. In a build without developer tools a lockdown that could not be
// written whole is a failure (E_NOINTERFACE for a missing interface): no such browser
// is shown. A developer build fails only on the base interface's settings.
HRESULT ApplyBrowserSettings(ICoreWebView2* core, bool developerTools);
// The controller's part: AllowExternalDrop FALSE (Controller4), under the same rule.
HRESULT ApplyControllerSettings(ICoreWebView2Controller* controller, bool developerTools);

// Cancels a download before anything is written, and traces its URI.
void RefuseDownload(ICoreWebView2DownloadStartingEventArgs* args);
// Denies a permission request without a prompt, and traces its kind.
void RefusePermission(ICoreWebView2PermissionRequestedEventArgs* args);
// "camera", "microphone", ...: the name that the trace gives a kind.
const char* PermissionKindName(COREWEBVIEW2_PERMISSION_KIND kind);

}  // namespace Platform
