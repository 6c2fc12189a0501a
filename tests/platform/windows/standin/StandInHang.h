#pragma once
// A page that stops answering, on a schedule.

#include <windows.h>

namespace StandIn {

class TWebView;

// The page hangs: the runtime reports RENDER_PROCESS_UNRESPONSIVE soon and again
// every `everyMs` while the hang lasts, `reports` times in all. As with the real
// runtime, a navigation does not end it; only the web view's end does.
void StartHang(TWebView* webView, UINT everyMs, int reports);

}  // namespace StandIn
