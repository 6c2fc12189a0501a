/*
 * Plays the web view runtime for tests. The backend owns a record for every loader, browser and
 * window parent it makes; the peers handed to the host write into these records and answer from
 * them or from the backend's settings. Records stay after their peers are gone, so a test can
 * still read them, and a browser's position in Browsers is the index the event functions take.
 * Those functions call the host's handlers directly, before returning. RaiseAfterCreated marks a
 * browser as created, and until then its Navigate reports failure.
 */
#include "tests/support/ScriptedWebViewBackend.h"

#include <stdexcept>

#include "tests/support/ScriptedUiBackend.h"

namespace TestSupport {

namespace {

class TScriptedEnvironment : public TWVEnvironment {
 public:
  explicit TScriptedEnvironment(TScriptedWebViewBackend& backend) : FBackend(backend) {}
  TWVResult CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode, const std::string& reasonPhrase,
                                      const std::string& headers, TWVWebResourceResponseRef& response) override {
    // A failure leaves the caller's response untouched.
    if (FBackend.ResponseFailure != 0) return FBackend.ResponseFailure;
    auto made = std::make_shared<TWVWebResourceResponse>();
    made->StatusCode = statusCode;
    made->ReasonPhrase = reasonPhrase;
    made->Headers = headers;
    made->Content = std::move(content);
    response = std::move(made);
    return WV_S_OK;
  }

 private:
  TScriptedWebViewBackend& FBackend;
};

class TScriptedLoaderPeer : public IWVLoaderPeer {
 public:
  TScriptedLoaderPeer(TScriptedWebViewBackend& backend, TScriptedLoader& state) : FBackend(backend), FState(state) {}
  // The record belongs to the backend and outlives the peer; the null tells a test that the loader
  // is gone.
  ~TScriptedLoaderPeer() override { FState.Loader = nullptr; }
  bool Start(const std::string& userDataFolder) override {
    ++FState.StartCount;
    FState.StartedWithFolder = userDataFolder;
    switch (FBackend.LoaderOutcome) {
      case TScriptedWebViewBackend::TLoaderOutcome::InitializeAtStart: FState.Initialized = true; return true;
      case TScriptedWebViewBackend::TLoaderOutcome::FailAtStart:
        FState.InitializationError = true;
        FState.ErrorMessage = FBackend.LoaderError;
        FState.ErrorCode = FBackend.LoaderErrorCode;
        return false;
      // Reports a successful start but leaves Initialized false, so Environment keeps returning
      // null until the test changes the record.
      case TScriptedWebViewBackend::TLoaderOutcome::Never: return true;
    }
    return true;
  }
  bool Initialized() override { return FState.Initialized; }
  bool InitializationError() override { return FState.InitializationError; }
  std::string ErrorMessage() override { return FState.ErrorMessage; }
  TWVEnvironment* Environment() override { return FState.Initialized ? &FBackend.Environment() : nullptr; }
  TWVResult ErrorCode() override { return FState.ErrorCode; }
  bool BrowserProcessExited() override { return FState.BrowserProcessExited; }

 private:
  TScriptedWebViewBackend& FBackend;
  TScriptedLoader& FState;
};

class TScriptedBrowserPeer : public IWVBrowserPeer {
 public:
  TScriptedBrowserPeer(TScriptedWebViewBackend& backend, TScriptedBrowser& state) : FBackend(backend), FState(state) {}
  ~TScriptedBrowserPeer() override { FState.Browser = nullptr; }
  bool CreateBrowser(void* parentHandle, TWVEnvironment* environment) override {
    FState.CreatedIn = parentHandle;
    FState.CreatedWith = environment;
    // The arguments are recorded even when creation is refused. Success here does not set Created;
    // RaiseAfterCreated does that later.
    return FBackend.CreateBrowserSucceeds && parentHandle != nullptr && environment != nullptr;
  }
  bool CoreWebView2() override { return FState.Created; }
  bool Navigate(const std::string& url) override {
    // Recorded even when the call reports failure, so a navigation made too early still shows.
    FState.Navigations.push_back(url);
    return FState.Created;
  }
  bool ExecuteScript(const std::string& script) override {
    FState.Scripts.push_back(script);
    return FBackend.ScriptSucceeds;
  }
  bool AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) override {
    FState.DocumentCreatedScripts.push_back(script);
    // On failure the script's text stays recorded, but its completion is dropped and will not be
    // called.
    if (!FBackend.ScriptSucceeds) return false;
    FState.DocumentScriptsPending.push_back(std::move(done));
    return true;
  }
  bool PostWebMessageAsString(const std::string& text) override {
    FState.Posted.push_back(text);
    return true;
  }
  bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext) override {
    // Unlike a failed script, a refused filter leaves no record.
    if (!FBackend.FilterSucceeds) return false;
    FState.Filters.push_back(pattern);
    return true;
  }
  bool TerminatePageProcess() override {
    if (!FBackend.PageProcessCanBeEnded || !FState.Created) return false;
    ++FState.PageProcessesEnded;  // the test reports the exit, as the runtime would later
    return true;
  }

 private:
  TScriptedWebViewBackend& FBackend;
  TScriptedBrowser& FState;
};

// A control of the scripted user interface (the form's peer files it among its
// children), with UpdateSize counted.
class TScriptedWindowParentPeer : public IWVWindowParentPeer {
 public:
  explicit TScriptedWindowParentPeer(TScriptedWindowParent& state) : FState(state) {
    FControl.Kind = TScriptedControl::TKind::Panel;
  }
  // Returns the record type of the scripted controls, because the form's peer casts the handle to
  // it when inserting the child. This record is not in the user-interface backend's list, so
  // FindControl does not find it.
  void* NativeHandle() override { return &FControl; }
  void InsertChild(Ui::IControlPeer&) override {}
  void RemoveChild(Ui::IControlPeer&) override {}
  void SetAlign(Ui::TAlign align) override { FControl.Align = align; }
  void SetVisible(bool visible) override { FControl.Visible = visible; }
  void SetColor(Ui::TColor color) override { FControl.Color = color; }
  void SetRightToLeft(bool rightToLeft) override { FControl.RightToLeft = rightToLeft; }
  void BringToFront() override {}
  void Invalidate() override { ++FControl.InvalidateCount; }
  void Update() override { ++FControl.UpdateCount; }
  void UpdateSize() override { ++FState.UpdateSizeCount; }

 private:
  // The count lives in the backend and survives the peer, while FControl ends with it.
  TScriptedWindowParent& FState;
  TScriptedControl FControl = MakeControl();
  static TScriptedControl MakeControl() {
    TScriptedControl control{};
    control.Kind = TScriptedControl::TKind::Panel;
    return control;
  }
};

}  // namespace

TScriptedWebViewBackend::TScriptedWebViewBackend() : FEnvironment(std::make_unique<TScriptedEnvironment>(*this)) {}
TScriptedWebViewBackend::~TScriptedWebViewBackend() = default;

std::unique_ptr<IWVLoaderPeer> TScriptedWebViewBackend::CreateLoaderPeer(TWVLoader& loader) {
  // With LoaderCreateFailures at 2, the next two calls raise and the third succeeds. Raising
  // before the push keeps failed attempts out of Loaders.
  if (LoaderCreateFailures > 0) {
    --LoaderCreateFailures;
    throw std::runtime_error("no runtime");
  }
  // Held through a unique_ptr so that the record keeps its address when the vector grows; the peer
  // refers to it.
  Loaders.push_back(std::make_unique<TScriptedLoader>());
  Loaders.back()->Loader = &loader;
  // Copied once: changing BrowserProcessExitReported later does not reach this loader.
  Loaders.back()->BrowserProcessExited = BrowserProcessExitReported;
  return std::make_unique<TScriptedLoaderPeer>(*this, *Loaders.back());
}

std::unique_ptr<IWVBrowserPeer> TScriptedWebViewBackend::CreateBrowserPeer(TWVBrowser& browser) {
  Browsers.push_back(std::make_unique<TScriptedBrowser>());
  Browsers.back()->Browser = &browser;
  return std::make_unique<TScriptedBrowserPeer>(*this, *Browsers.back());
}

std::unique_ptr<IWVWindowParentPeer> TScriptedWebViewBackend::CreateWindowParentPeer(TWVWindowParent&) {
  WindowParents.push_back(std::make_unique<TScriptedWindowParent>());
  return std::make_unique<TScriptedWindowParentPeer>(*WindowParents.back());
}

namespace {
// Turns an event for a destroyed browser into an exception instead of following a null pointer. An
// index beyond Browsers has already raised std::out_of_range in at().
TWVBrowser& Live(TScriptedBrowser& state) {
  if (state.Browser == nullptr) throw std::logic_error("the browser is gone");
  return *state.Browser;
}
}  // namespace

void TScriptedWebViewBackend::RaiseAfterCreated(size_t browser) {
  TScriptedBrowser& state = *Browsers.at(browser);
  // Set before the handler runs, so that CoreWebView2 and Navigate succeed inside OnAfterCreated.
  state.Created = true;
  TWVBrowser& live = Live(state);
  if (live.OnAfterCreated) live.OnAfterCreated(live);
  // Runs last, so scripts added in the handler complete after it has returned. The record stays
  // valid even if the handler destroyed the browser.
  if (!HoldDocumentScripts) CompleteDocumentScripts(WV_S_OK, browser);
}

void TScriptedWebViewBackend::CompleteDocumentScripts(TWVResult result, size_t browser) {
  TScriptedBrowser& state = *Browsers.at(browser);
  // The list is emptied before anything is called: a completion that adds another script puts it
  // into the fresh list, where it waits for the next call.
  const auto pending = std::move(state.DocumentScriptsPending);
  state.DocumentScriptsPending.clear();
  // The browser is checked again for each completion, since an earlier one may have destroyed it;
  // the rest are then dropped.
  for (const TWVScriptAddedEvent& done : pending)
    if (done && state.Browser != nullptr) done(result);
}

void TScriptedWebViewBackend::RaiseInitializationError(TWVResult code, const std::string& message, size_t browser) {
  TWVBrowser& live = Live(*Browsers.at(browser));
  if (live.OnInitializationError) live.OnInitializationError(live, code, message);
}

TWVWebResourceResponseRef TScriptedWebViewBackend::Request(const std::string& uri, size_t browser) {
  TWVBrowser& live = Live(*Browsers.at(browser));
  TScriptedResourceArgs args(uri);
  if (live.OnWebResourceRequested) live.OnWebResourceRequested(live, live, args);
  // Empty when no handler is set or the handler set no response.
  return args.Response;
}

void TScriptedWebViewBackend::PostFromPage(const std::string& json, const std::string& source, size_t browser) {
  TWVBrowser& live = Live(*Browsers.at(browser));
  // The arguments carry a pointer to MessageReads, so each read of the JSON text by the handler
  // raises the count.
  TScriptedMessageArgs args(json, source, &MessageReads);
  if (live.OnWebMessageReceived) live.OnWebMessageReceived(live, live, args);
}

void TScriptedWebViewBackend::RaiseProcessFailed(TWVProcessFailedKind kind, size_t browser) {
  TWVBrowser& live = Live(*Browsers.at(browser));
  TWVProcessFailedArgs args;
  args.Kind = kind;
  if (live.OnProcessFailed) live.OnProcessFailed(live, args);
}

TWVNewWindowRequestedArgs TScriptedWebViewBackend::RequestNewWindow(const std::string& uri, size_t browser) {
  TWVBrowser& live = Live(*Browsers.at(browser));
  TWVNewWindowRequestedArgs args;
  args.Uri = uri;
  if (live.OnNewWindowRequested) live.OnNewWindowRequested(live, args);
  // Without a handler, the arguments come back with their defaults and the Uri.
  return args;
}

TScriptedWebView::TScriptedWebView() {
  auto backend = std::make_unique<TScriptedWebViewBackend>();
  // Kept as a plain pointer for access, since ownership moves to SetWebViewBackend.
  FBackend = backend.get();
  SetWebViewBackend(std::move(backend));
}

TScriptedWebView::~TScriptedWebView() { SetWebViewBackend(nullptr); }

}  // namespace TestSupport

// Test programs that link the scripted backend get it as their platform's.
std::unique_ptr<IWebViewBackend> CreatePlatformWebViewBackend() {
  return std::make_unique<TestSupport::TScriptedWebViewBackend>();
}
