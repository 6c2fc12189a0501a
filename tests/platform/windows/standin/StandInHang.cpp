#include "tests/platform/windows/standin/StandInHang.h"

#include <string>

#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

void ReportHang(const ComPtr<TWebView>& page, UINT everyMs, int left) {
  if (left <= 0 || !page->Alive()) return;
  page->Fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  if (left > 1) Post([page, everyMs, left] { ReportHang(page, everyMs, left - 1); }, everyMs);
}

}  // namespace

void StartHang(TWebView* webView, UINT everyMs, int reports) {
  Record("hang every=" + std::to_string(everyMs) + " reports=" + std::to_string(reports));
  ComPtr<TWebView> page(webView);
  Post([page, everyMs, reports] { ReportHang(page, everyMs, reports); });  // events come through the loop
}

}  // namespace StandIn
