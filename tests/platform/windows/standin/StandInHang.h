#pragma once
// A page that stops answering, as the runtime shows it: the page's process hangs until
// it is replaced (the browser's controller closed and a new one made). A reload or a
// navigation goes to the same process and never commits. The runtime notices a hang
// only through input that the page does not take: it reports RENDER_PROCESS_UNRESPONSIVE
// once input has waited `everyMs` (15 s on the real runtime), and again every
// `everyMs` while it waits; without input it reports nothing.

#include <windows.h>

namespace StandIn {

class TWebView;

constexpr UINT kHangReportMs = 15000;

void StartHang(TWebView* webView, UINT everyMs = kHangReportMs);
// Input for the page (a key, a click): a hung page leaves it waiting.
void InputToPage(TWebView* webView);
bool PageHangs(const TWebView* webView);

}  // namespace StandIn
