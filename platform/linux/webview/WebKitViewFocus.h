#pragma once
// Keeps the keyboard focus on a web view inside its top-level window.

#include <webkit2/webkit2.h>

namespace Platform {

// Gives the view the focus now, and again whenever its window is shown, restored from
// a minimised state or activated.
void KeepFocusOnView(WebKitWebView* view);

}  // namespace Platform
