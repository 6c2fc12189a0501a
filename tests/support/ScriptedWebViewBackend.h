#pragma once
// A web view backend without a browser, for tests: loaders, browsers and window
// parents that record what the host asks of them, and let the test play the runtime
// (the loader's outcome, the browser's creation, page messages, resource requests).

#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WVBackend.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"

// What the scripted environment made for one response.
class TWVWebResourceResponse {
 public:
  int StatusCode = 0;
  std::string ReasonPhrase;
  std::string Headers;
  std::vector<uint8_t> Content;
};

namespace TestSupport {

struct TScriptedLoader {
  TWVLoader* Loader = nullptr;  // null once the loader is gone
  std::string StartedWithFolder;
  int StartCount = 0;
  bool Initialized = false;
  bool InitializationError = false;
  std::string ErrorMessage;
  TWVResult ErrorCode = WV_E_FAIL;
  // Whether the environment's browser has ended (after a failure or a close).
  bool BrowserProcessExited = true;
};

struct TScriptedBrowser {
  TWVBrowser* Browser = nullptr;
  void* CreatedIn = nullptr;
  TWVEnvironment* CreatedWith = nullptr;
  bool Created = false;  // CoreWebView2 present
  std::vector<std::string> Navigations;
  std::vector<std::string> Scripts;
  std::vector<std::string> DocumentCreatedScripts;
  // Their completions, in order; the test delivers them (CompleteDocumentScripts).
  std::vector<TWVScriptAddedEvent> DocumentScriptsPending;
  std::vector<std::string> Posted;
  std::vector<std::string> Filters;
  int PageProcessesEnded = 0;
};

struct TScriptedWindowParent {
  int UpdateSizeCount = 0;
};

// Resource request arguments as the runtime would hand them to the host.
class TScriptedResourceArgs : public TWVWebResourceRequestedArgs {
 public:
  explicit TScriptedResourceArgs(std::string uri, bool readable = true) : FUri(std::move(uri)), FReadable(readable) {}
  bool GetRequestUri(std::string& uri) const override {
    if (!FReadable) return false;
    uri = FUri;
    return true;
  }
  void SetResponse(TWVWebResourceResponseRef response) override { Response = std::move(response); }
  TWVWebResourceResponseRef Response;

 private:
  std::string FUri;
  bool FReadable;
};

class TScriptedMessageArgs : public TWVWebMessageReceivedArgs {
 public:
  TScriptedMessageArgs(std::string json, std::string source, size_t* reads = nullptr)
      : FJson(std::move(json)), FSource(std::move(source)), FReads(reads) {}
  bool GetWebMessageAsJson(std::string& json) const override {
    if (FReads) ++*FReads;
    json = FJson;
    return Readable;
  }
  std::string Source() const override { return FSource; }
  size_t WebMessageMinimumSize() const override { return FJson.size(); }
  bool Readable = true;

 private:
  std::string FJson;
  std::string FSource;
  size_t* FReads;
};

class TScriptedWebViewBackend : public IWebViewBackend {
 public:
  // ---- the runtime's answers, set by the test
  // How a loader's start ends: at once (the default), with an error, or never.
  enum class TLoaderOutcome { InitializeAtStart, FailAtStart, Never };
  TLoaderOutcome LoaderOutcome = TLoaderOutcome::InitializeAtStart;
  // How often the host read a page message's text.
  size_t MessageReads = 0;
  std::string LoaderError = "runtime missing";
  TWVResult LoaderErrorCode = WV_E_FAIL;
  // What new loaders report of their browser's end until the test says otherwise.
  bool BrowserProcessExitReported = true;
  // Making this many more loaders raises (the runtime's component is unusable).
  int LoaderCreateFailures = 0;
  bool CreateBrowserSucceeds = true;
  bool FilterSucceeds = true;
  bool ScriptSucceeds = true;
  // The browser can end its page's process (WebKitGTK can, WebView2 cannot).
  bool PageProcessCanBeEnded = false;
  // False: RaiseAfterCreated delivers the completions of the scripts added inside
  // OnAfterCreated once it has returned (the runtime's next turn); true: they wait for
  // CompleteDocumentScripts.
  bool HoldDocumentScripts = false;
  // Non-zero: making a response fails with this code.
  TWVResult ResponseFailure = 0;

  // ---- what happened
  std::vector<std::unique_ptr<TScriptedLoader>> Loaders;
  std::vector<std::unique_ptr<TScriptedBrowser>> Browsers;
  std::vector<std::unique_ptr<TScriptedWindowParent>> WindowParents;
  TWVEnvironment& Environment() { return *FEnvironment; }

  // ---- the test plays the runtime
  // The browser's controller exists: OnAfterCreated.
  void RaiseAfterCreated(size_t browser = 0);
  void RaiseInitializationError(TWVResult code, const std::string& message, size_t browser = 0);
  // A resource request of the page; returns the response set, if any.
  TWVWebResourceResponseRef Request(const std::string& uri, size_t browser = 0);
  // A page message with its JSON text and the sender's document URL.
  void PostFromPage(const std::string& json, const std::string& source, size_t browser = 0);
  void RaiseProcessFailed(TWVProcessFailedKind kind, size_t browser = 0);
  // Delivers the completions of the document-created scripts added so far.
  void CompleteDocumentScripts(TWVResult result = WV_S_OK, size_t browser = 0);
  // A request of the page for a new window; returns the arguments as the host left them.
  TWVNewWindowRequestedArgs RequestNewWindow(const std::string& uri, size_t browser = 0);

  // ---- IWebViewBackend
  std::unique_ptr<IWVLoaderPeer> CreateLoaderPeer(TWVLoader& loader) override;
  std::unique_ptr<IWVBrowserPeer> CreateBrowserPeer(TWVBrowser& browser) override;
  std::unique_ptr<IWVWindowParentPeer> CreateWindowParentPeer(TWVWindowParent& parent) override;

  TScriptedWebViewBackend();
  ~TScriptedWebViewBackend() override;

 private:
  std::unique_ptr<TWVEnvironment> FEnvironment;
};

// Installs a fresh scripted web view backend for the life of the object.
class TScriptedWebView {
 public:
  TScriptedWebView();
  ~TScriptedWebView();
  TScriptedWebView(const TScriptedWebView&) = delete;
  TScriptedWebView& operator=(const TScriptedWebView&) = delete;
  TScriptedWebViewBackend& operator*() const { return *FBackend; }
  TScriptedWebViewBackend* operator->() const { return FBackend; }

 private:
  TScriptedWebViewBackend* FBackend;
};

}  // namespace TestSupport
