#pragma once
// The browser component: creates the browser in a window parent, navigates, runs
// scripts, exchanges messages with the page and answers its resource requests. Every
// event is raised on the user-interface thread.
//
// The page sees `window.chrome.webview` with postMessage(value) (the host receives
// the value's JSON text), addEventListener('message', handler) and
// removeEventListener; PostWebMessageAsString raises a message event whose `data` is
// the string.

#include <memory>
#include <string>

#include "platform/ui/Classes.h"
#include "platform/webview/WVTypes.h"

class IWVBrowserPeer;

class TWVBrowser : public Ui::TComponent {
 public:
  explicit TWVBrowser(Ui::TComponent* AOwner);
  ~TWVBrowser() override;

  TWVNotifyEvent OnAfterCreated;
  TWVInitializationErrorEvent OnInitializationError;
  TWVWebResourceRequestedEvent OnWebResourceRequested;
  TWVWebMessageReceivedEvent OnWebMessageReceived;
  TWVNavigationStartingEvent OnNavigationStarting;
  TWVProcessFailedEvent OnProcessFailed;
  TWVNewWindowRequestedEvent OnNewWindowRequested;

  // Starts creating the browser inside the native control (a window parent's Handle)
  // with the environment. True when creation has begun; OnAfterCreated or
  // OnInitializationError follows.
  bool CreateBrowser(void* parentHandle, TWVEnvironment* environment);

  // Present once the browser exists (from OnAfterCreated on).
  bool CoreWebView2() const;

  bool Navigate(const std::string& url);
  // Submits a script to the top-level document; its result is not reported.
  bool ExecuteScript(const std::string& script);
  // Runs the script in every top-level document from now on, when the document is
  // created and before the page's own scripts. A runtime may apply it asynchronously:
  // it is certain to run only in documents created after done was called (with
  // WV_S_OK, or the failure code). done comes later through the message loop (WebView2)
  // or inside the call where the script is in place at once (WebKitGTK), and not at
  // all once the browser is gone.
  bool AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done = nullptr);
  bool PostWebMessageAsString(const std::string& text);
  // Requests whose URL matches the pattern ('*' matches any run of characters) raise
  // OnWebResourceRequested.
  bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext context);
  // Ends the page's process, as one does with a page that hangs; its end is then
  // reported through OnProcessFailed as RenderProcessExited. False where the runtime
  // gives the host no way to end it (the host navigates away instead).
  bool TerminatePageProcess();

 private:
  std::unique_ptr<IWVBrowserPeer> FPeer;
};
