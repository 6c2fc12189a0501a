#pragma once
// The browser component: creates the browser in a window parent, navigates, runs
// scripts, exchanges messages with the page and answers its resource requests.
// Every event is raised on the user-interface thread.
//
// The page sees `window.chrome.webview` with postMessage(value) (the host receives
// the value's JSON text), addEventListener('message', handler) and
// removeEventListener; PostWebMessageAsString raises a message event whose `data` is
// the string.

#include <memory>
#include <string>

#include "platform/webview/WVTypes.h"
#include "platform/webview/WVWindowParent.h"

class TWVBrowser {
 public:
  TWVBrowser();
  ~TWVBrowser();
  TWVBrowser(const TWVBrowser&) = delete;
  TWVBrowser& operator=(const TWVBrowser&) = delete;

  TWVNotifyEvent OnAfterCreated;
  TWVInitializationErrorEvent OnInitializationError;
  TWVWebResourceRequestedEvent OnWebResourceRequested;
  TWVWebMessageReceivedEvent OnWebMessageReceived;
  TWVNavigationStartingEvent OnNavigationStarting;

  // Starts creating the browser inside the native control with the environment. True
  // when creation has begun; OnAfterCreated or OnInitializationError follows.
  bool CreateBrowser(TWVNativeHandle parent, TWVEnvironment* environment);

  // Present once the browser exists (after OnAfterCreated).
  bool CoreWebView2() const;

  bool Navigate(const std::string& url);
  // Submits a script to the top-level document; its result is not reported.
  bool ExecuteScript(const std::string& script);
  bool PostWebMessageAsString(const std::string& text);
  // Requests whose URL matches the pattern ('*' matches any run of characters) raise
  // OnWebResourceRequested.
  bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext context);

  struct TImpl;
  TImpl& Impl() const { return *FImpl; }

 private:
  std::unique_ptr<TImpl> FImpl;
};
