#pragma once
// The web engines read switches of their own from the process environment: WebKitGTK
// opens a remote inspector for WEBKIT_INSPECTOR_SERVER or WEBKIT_INSPECTOR_HTTP_SERVER,
// and WebView2 takes browser arguments (a remote-debugging port among them) and a
// runtime of the user's choice from WEBVIEW2_* variables. Anyone at the keyboard can
// set these, so a build without developer tools removes them at the very start of
// its entry point, before the engine is loaded.

#include <string_view>

namespace Platform {

// Whether a variable of this name is one of this platform's engine switches.
bool IsWebEngineSwitch(std::string_view name);

// Removes every engine switch from the process environment.
void RemoveWebEngineSwitches();

}  // namespace Platform
