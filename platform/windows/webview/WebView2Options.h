#pragma once
// The options the program hands the runtime when it creates the environment: the
// interface language for the browser's own texts, a user data folder no other process
// may join, and the browser arguments that keep a page hidden in the tray running at
// its own pace.

#include <wrl/client.h>

#include <string>

#include "platform/windows/webview/WebView2ComLockdown.h"

namespace Platform {

// Chromium slows the timers of a page that is not visible (aligned to a second, and
// after five minutes hidden to a minute for chained timers), lowers the priority of its
// renderer, and counts a minimised or covered window as hidden. The front end's usage
// timer must keep time in the tray: all four are turned off. Rendering still stops
// while the controller is not visible.
inline constexpr const wchar_t* kBackgroundBrowserArguments =
    L"--disable-background-timer-throttling --disable-renderer-backgrounding "
    L"--disable-backgrounding-occluded-windows --disable-features=IntensiveWakeUpThrottling";

// The options object (ICoreWebView2EnvironmentOptions and Options2): Language as given
// (a BCP 47 tag such as "zh-CN"; empty keeps the runtime's choice),
// ExclusiveUserDataFolderAccess TRUE and kBackgroundBrowserArguments.
Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions(const std::string& language);

}  // namespace Platform
