// The controller's keyboard focus: MoveFocus gives it to the page's window, and each
// call is recorded, so that tests see when the host handed the focus over.
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

HRESULT STDMETHODCALLTYPE TWebView::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (FAILED(Usable())) return Usable();
  if (reason < COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC || reason > COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS)
    return E_INVALIDARG;
  Record("move-focus reason=" + std::to_string(reason));
  SetFocus(FWindow);
  return S_OK;
}

}  // namespace StandIn
