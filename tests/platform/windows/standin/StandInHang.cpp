/*
 * Keeps a table of hung pages and turns input that they do not take into repeated failure reports.
 * StartHang enters the page, the first InputToPage starts the timer, and ReportHang then posts
 * itself again after each report. The chain stops when HangOf finds the page no longer alive and
 * drops its entry.
 */
#include "tests/platform/windows/standin/StandInHang.h"

#include <map>
#include <string>

#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

struct THang {
  ComPtr<TWebView> Page;
  UINT EveryMs = kHangReportMs;
  bool InputWaiting = false;
};

// The hung pages; a page whose controller is gone no longer hangs (its process went).
std::map<const TWebView*, THang>& Hangs() {
  static std::map<const TWebView*, THang> hangs;
  return hangs;
}

THang* HangOf(const TWebView* webView) {
  auto& hangs = Hangs();
  const auto found = hangs.find(webView);
  if (found == hangs.end()) return nullptr;
  if (!found->second.Page->Alive()) {
    hangs.erase(found);
    return nullptr;
  }
  return &found->second;
}

void ReportHang(const TWebView* webView) {
  THang* hang = HangOf(webView);
  if (hang == nullptr) return;
  // Copied before Fail, because a lookup made while it runs could erase the entry and leave hang
  // dangling.
  const ComPtr<TWebView> page = hang->Page;
  const UINT everyMs = hang->EveryMs;
  page->Fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  // The plain pointer serves as a key for HangOf and is not dereferenced until the entry is found.
  Post([webView] { ReportHang(webView); }, everyMs);  // the input still waits
}

}  // namespace

void StartHang(TWebView* webView, UINT everyMs) {
  Record("hang every=" + std::to_string(everyMs));
  THang& hang = Hangs()[webView];
  hang.Page = webView;
  hang.EveryMs = everyMs;
}

void InputToPage(TWebView* webView) {
  THang* hang = HangOf(webView);
  if (hang == nullptr) {
    Record("input-handled");
    return;
  }
  if (hang->InputWaiting) return;  // already waiting, already reported on its schedule
  hang->InputWaiting = true;
  Record("input-waiting");
  Post([webView] { ReportHang(webView); }, hang->EveryMs);
}

bool PageHangs(const TWebView* webView) { return HangOf(webView) != nullptr; }

}  // namespace StandIn
