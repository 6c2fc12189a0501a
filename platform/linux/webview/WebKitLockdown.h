#pragma once
// What makes a WebKitWebView a shipped application's: no inspector, no default
// context menu, no navigation gestures, the zoom held at 1.0, every permission
// request denied and every download cancelled before anything is written. A build
// with developer tools (platform/DeveloperTools.h) keeps the inspector and the
// context menu, and opens the inspector on Ctrl+Shift+I and F12.

#include <webkit2/webkit2.h>

namespace Platform {

void LockDownView(WebKitWebView* view, bool developerTools);
// Downloads are the context's: cancelled for every view of it (once per context).
void LockDownContext(WebKitWebContext* context);

}  // namespace Platform
