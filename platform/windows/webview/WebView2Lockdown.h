#pragma once
// What makes the WebView2 browser a shipped application's: its settings, written
// before the first navigation, and the refusal of every download and permission
// request. Developer tools, the default context menu and the browser's own shortcuts
// are on only in a build with developer tools (platform/DeveloperTools.h).

#include "platform/windows/webview/WebView2ComLockdown.h"

namespace Platform {

// Writes the settings table. A runtime too old for one of Settings3 to Settings6 is
// not a failure: the trace says what it lacks. The result is the first failure of
// the base interface, whose settings every runtime has.
HRESULT ApplyBrowserSettings(ICoreWebView2* core, bool developerTools);

// Cancels a download before anything is written, and traces its URI.
void RefuseDownload(ICoreWebView2DownloadStartingEventArgs* args);
// Denies a permission request without a prompt, and traces its kind.
void RefusePermission(ICoreWebView2PermissionRequestedEventArgs* args);
// "camera", "microphone", ...: the name that the trace gives a kind.
const char* PermissionKindName(COREWEBVIEW2_PERMISSION_KIND kind);

}  // namespace Platform
