#pragma once
// The browser process behind the environments, as the runtime runs it: environments
// made for the same user data folder share one browser. When it fails
// (BROWSER_PROCESS_EXITED), its processes take a while to end; until then the browser
// still holds the folder, a new environment for the folder joins the dying browser,
// and a controller asked of such an environment fails with ERROR_INVALID_STATE. Once
// they have ended, every environment of the browser raises BrowserProcessExited. A
// browser whose last controller closed lingers for a while before it ends; while one
// of another process (an earlier run of the program) lingers, a new environment for
// its folder fails with ERROR_BUSY.
//
// Test settings (milliseconds):
//   PELLOKIN_STANDIN_BROWSER_EXIT_MS    a failed browser's processes end this much later
//                                       (default 1000)
//   PELLOKIN_STANDIN_BROWSER_LINGER_MS  a closed browser lingers this long (default 0)

#include <memory>
#include <string>

#include "tests/platform/windows/standin/StandIn.h"
#include "platform/windows/webview/WebView2ComEnvironment.h"

namespace StandIn {

class TEnvironment;
struct TBrowserProcess;

// The browser that a new environment for the folder gets, or the failure of the
// environment's creation (a browser of another process still holds the folder).
HRESULT BrowserForNewEnvironment(const std::wstring& folder, std::shared_ptr<TBrowserProcess>& browser);
// The environment's browser for a new controller: S_OK (a browser that had ended is
// started anew), or the failure of the controller's creation.
HRESULT BrowserForNewController(TEnvironment* environment, std::shared_ptr<TBrowserProcess>& browser);
void AttachEnvironment(const std::shared_ptr<TBrowserProcess>& browser, TEnvironment* environment);
void DetachEnvironment(const std::shared_ptr<TBrowserProcess>& browser, TEnvironment* environment);
void ControllerClosed(const std::shared_ptr<TBrowserProcess>& browser);
// The browser process failed: its processes end a while later.
void BrowserFailed(const std::shared_ptr<TBrowserProcess>& browser);
bool BrowserDying(const std::shared_ptr<TBrowserProcess>& browser);

}  // namespace StandIn
