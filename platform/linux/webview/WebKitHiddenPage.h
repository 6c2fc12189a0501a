#pragma once
// A page hidden in the tray keeps its timers: WebKit otherwise aligns the timers of a
// hidden page to one second and more, and the front end's usage timer then falls
// behind. Rendering still stops while the view is unmapped.

#include <webkit2/webkit2.h>

namespace Platform {

// Turns off the engine's throttling of a hidden page's timers (WebKitGTK 2.42 and
// later name it as a feature). False, with a trace line, when this engine has no such
// feature.
bool KeepTimersWhenHidden(WebKitSettings* settings);

}  // namespace Platform
