// The browser on WebView2: a controller in the window parent's window, its CoreWebView2
// with a shipped build's settings, the five events the host listens to, frames held to
// the same rule as the page, a top-level document that commits against the rule
// replaced by the host's page, and downloads and permission requests refused. Event
// tokens are removed and the controller closed when the browser component goes.
#include <windows.h>
// windows.h first: commctrl.h builds on it.
#include <commctrl.h>

#include <map>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/DeveloperTools.h"
#include "platform/SecureZero.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/webview/ComHandler.h"
#include "platform/windows/webview/CoTaskString.h"
#include "platform/windows/webview/WebView2Lockdown.h"
#include "platform/windows/webview/WebViewWindows.h"

namespace Platform {

namespace {

class TWebView2BrowserPeer;

using TPermissionRequestedHandler = TComHandler<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
                                                ICoreWebView2PermissionRequestedEventArgs*>;
using TDownloadStartingHandler =
    TComHandler<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*>;
using TSourceChangedHandler =
    TComHandler<ICoreWebView2SourceChangedEventHandler, ICoreWebView2*, ICoreWebView2SourceChangedEventArgs*>;
using TNavigationCompletedHandler = TComHandler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                                ICoreWebView2NavigationCompletedEventArgs*>;

// The browsers by the window parent they draw in.
std::map<HWND, TWebView2BrowserPeer*>& BrowsersByWindow() {
  static std::map<HWND, TWebView2BrowserPeer*> browsers;
  return browsers;
}

class TResourceRequestedArgs final : public TWVWebResourceRequestedArgs {
 public:
  explicit TResourceRequestedArgs(ICoreWebView2WebResourceRequestedEventArgs* args) : FArgs(args) {}
  bool GetRequestUri(std::string& uri) const override {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(FArgs->get_Request(&request)) || !request) return false;
    TCoTaskString text;
    if (FAILED(request->get_Uri(text.Put())) || text.Get() == nullptr) return false;
    uri = text.Utf8();
    return true;
  }
  void SetResponse(TWVWebResourceResponseRef response) override {
    FArgs->put_Response(response ? response->Response.Get() : nullptr);
  }

 private:
  ICoreWebView2WebResourceRequestedEventArgs* FArgs;
};

class TWebMessageArgs final : public TWVWebMessageReceivedArgs {
 public:
  explicit TWebMessageArgs(ICoreWebView2WebMessageReceivedEventArgs* args) : FArgs(args) {}
  bool GetWebMessageAsJson(std::string& json) const override {
    TCoTaskString text;
    if (FAILED(FArgs->get_WebMessageAsJson(text.Put())) || text.Get() == nullptr) return false;
    json = text.Utf8();
    return true;
  }
  size_t WebMessageMinimumSize() const override {
    TCoTaskString text;
    if (FAILED(FArgs->get_WebMessageAsJson(text.Put())) || text.Get() == nullptr) return 0;
    return wcslen(text.Get());
  }
  std::string Source() const override {
    TCoTaskString text;
    if (FAILED(FArgs->get_Source(text.Put()))) return {};
    return text.Utf8();
  }

 private:
  ICoreWebView2WebMessageReceivedEventArgs* FArgs;
};

TWVProcessFailedKind KindOf(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return TWVProcessFailedKind::BrowserProcessExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return TWVProcessFailedKind::RenderProcessExited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return TWVProcessFailedKind::RenderProcessUnresponsive;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
      return TWVProcessFailedKind::FrameRenderProcessExited;
    default: return TWVProcessFailedKind::Other;
  }
}

class TWebView2BrowserPeer final : public IWVBrowserPeer {
 public:
  explicit TWebView2BrowserPeer(TWVBrowser& owner) : FOwner(owner) {}
  ~TWebView2BrowserPeer() override {
    FAlive.reset();
    Close();
  }

  bool CreateBrowser(void* parentHandle, TWVEnvironment* environment) override {
    auto* windowsEnvironment = dynamic_cast<TWebView2Environment*>(environment);
    HWND parent = static_cast<HWND>(parentHandle);
    if (windowsEnvironment == nullptr || !IsWindow(parent)) return false;
    // A controller whose browser process has gone is dead: it is closed, and the
    // browser may be created again (from a new environment).
    if (FController && FBrowserExited) Close();
    if (FCreating || FController) return false;
    FBrowserExited = false;
    FEnvironment = windowsEnvironment->shared_from_this();
    std::weak_ptr<TWebView2BrowserPeer*> alive = FAlive;
    auto handler = TControllerCompletedHandler::Make([alive](HRESULT result, ICoreWebView2Controller* controller) {
      if (const auto self = alive.lock())
        (*self)->OnControllerCreated(result, controller);
      else if (SUCCEEDED(result) && controller)
        controller->Close();  // the browser component went before its controller came
      return S_OK;
    });
    const HRESULT started = FEnvironment->Get()->CreateCoreWebView2Controller(parent, handler.Get());
    if (FAILED(started)) return false;
    FParent = parent;
    FCreating = true;
    return true;
  }

  bool CoreWebView2() override { return FCore != nullptr; }

  bool Navigate(const std::string& url) override {
    if (!FCore || FAILED(FCore->Navigate(Utf8ToWide(url).c_str()))) return false;
    FHostUrl = url;  // where a document that slipped past the rule is replaced
    return true;
  }

  bool ExecuteScript(const std::string& script) override {
    if (!FCore) return false;
    auto done = TExecuteScriptCompletedHandler::Make(nullptr);  // the result is not read
    return SUCCEEDED(FCore->ExecuteScript(Utf8ToWide(script).c_str(), done.Get()));
  }

  bool AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) override {
    if (!FCore) return false;
    std::weak_ptr<TWebView2BrowserPeer*> alive = FAlive;
    auto handler = TAddScriptCompletedHandler::Make([alive, done](HRESULT result, LPCWSTR) {
      if (done && alive.lock()) done(result);
      return S_OK;
    });
    return SUCCEEDED(FCore->AddScriptToExecuteOnDocumentCreated(Utf8ToWide(script).c_str(), handler.Get()));
  }

  bool PostWebMessageAsString(const std::string& text) override {
    if (!FCore) return false;
    // The reply may hold the authentication seed or a token: its UTF-16 copy is wiped
    // once the runtime has taken it.
    std::wstring wide = Utf8ToWide(text);
    const bool posted = SUCCEEDED(FCore->PostWebMessageAsString(wide.c_str()));
    SecureZeroContents(wide);
    return posted;
  }

  bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext) override {
    return FCore && SUCCEEDED(FCore->AddWebResourceRequestedFilter(Utf8ToWide(pattern).c_str(),
                                                                   COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));
  }

  ICoreWebView2Controller* Controller() const { return FController.Get(); }
  void UpdatePageVisibility() {
    if (FController) ShowPage(PageCanBeSeen());
  }

 private:
  using TRemove = HRESULT (STDMETHODCALLTYPE ICoreWebView2::*)(EventRegistrationToken);
  struct TSubscription {
    TRemove Remove;
    EventRegistrationToken Token;
  };

  void OnControllerCreated(HRESULT result, ICoreWebView2Controller* controller) {
    FCreating = false;
    ComPtr<ICoreWebView2> core;
    if (SUCCEEDED(result) && controller == nullptr) result = E_POINTER;
    if (SUCCEEDED(result)) result = controller->get_CoreWebView2(&core);
    if (SUCCEEDED(result) && !core) result = E_POINTER;
    // The settings are written before anything is navigated: a browser left at the
    // runtime's defaults (developer tools, browser shortcuts) is not shown at all.
    if (SUCCEEDED(result)) result = ApplyBrowserSettings(core.Get(), DeveloperToolsBuilt());
    if (SUCCEEDED(result)) result = ApplyControllerSettings(controller, DeveloperToolsBuilt());
    // Downloads are refused before anything is navigated: a shipped build shows no
    // browser whose downloads could not be refused (ICoreWebView2_4 missing, or its
    // event not taken).
    if (SUCCEEDED(result)) {
      const HRESULT refusing = AddDownloadRefusal(core);
      if (!DeveloperToolsBuilt()) result = refusing;
    }
    if (FAILED(result)) {
      if (controller) controller->Close();
      if (FOwner.OnInitializationError)
        FOwner.OnInitializationError(FOwner, result, "The browser could not be created: " + ResultText(result));
      return;
    }
    FController = controller;
    FCore = core;
    BrowsersByWindow()[FParent] = this;
    AddEvents();
    // A new controller has empty bounds: nothing shows until they are set.
    FitControllerTo(FController.Get(), FParent);
    FRoot = GetAncestor(FParent, GA_ROOT);
    FPageShown = PageCanBeSeen();
    FController->put_IsVisible(FPageShown ? TRUE : FALSE);
    if (FRoot) SetWindowSubclass(FRoot, &TWebView2BrowserPeer::RootWindowProc, reinterpret_cast<UINT_PTR>(this), 0);
    if (FPageShown) FocusPage();
    if (FOwner.OnAfterCreated) FOwner.OnAfterCreated(FOwner);
  }

  // Subscribes one of the peer's event handlers. The runtime's call reaches it only
  // while the peer lives and with arguments to read.
  template <class THandler, class TAdd, class TEventArgs>
  void Subscribe(TAdd add, TRemove remove, void (TWebView2BrowserPeer::*on)(TEventArgs*)) {
    std::weak_ptr<TWebView2BrowserPeer*> alive = FAlive;
    auto handler = THandler::Make([alive, on](ICoreWebView2*, TEventArgs* args) {
      if (const auto self = alive.lock(); self && args) ((*self)->*on)(args);
      return S_OK;
    });
    EventRegistrationToken token{};
    if (SUCCEEDED((FCore.Get()->*add)(handler.Get(), &token))) FSubscriptions.push_back({remove, token});
  }

  void AddEvents() {
    Subscribe<TNavigationStartingHandler>(&ICoreWebView2::add_NavigationStarting,
                                          &ICoreWebView2::remove_NavigationStarting,
                                          &TWebView2BrowserPeer::OnNavigationStarting);
    Subscribe<TWebMessageReceivedHandler>(&ICoreWebView2::add_WebMessageReceived,
                                          &ICoreWebView2::remove_WebMessageReceived,
                                          &TWebView2BrowserPeer::OnWebMessageReceived);
    Subscribe<TWebResourceRequestedHandler>(&ICoreWebView2::add_WebResourceRequested,
                                            &ICoreWebView2::remove_WebResourceRequested,
                                            &TWebView2BrowserPeer::OnWebResourceRequested);
    Subscribe<TProcessFailedHandler>(&ICoreWebView2::add_ProcessFailed, &ICoreWebView2::remove_ProcessFailed,
                                     &TWebView2BrowserPeer::OnProcessFailed);
    Subscribe<TNewWindowRequestedHandler>(&ICoreWebView2::add_NewWindowRequested,
                                          &ICoreWebView2::remove_NewWindowRequested,
                                          &TWebView2BrowserPeer::OnNewWindowRequested);
    Subscribe<TNavigationStartingHandler>(&ICoreWebView2::add_FrameNavigationStarting,
                                          &ICoreWebView2::remove_FrameNavigationStarting,
                                          &TWebView2BrowserPeer::OnNavigationStarting);
    Subscribe<TSourceChangedHandler>(&ICoreWebView2::add_SourceChanged, &ICoreWebView2::remove_SourceChanged,
                                     &TWebView2BrowserPeer::OnSourceChanged);
    Subscribe<TNavigationCompletedHandler>(&ICoreWebView2::add_NavigationCompleted,
                                           &ICoreWebView2::remove_NavigationCompleted,
                                           &TWebView2BrowserPeer::OnNavigationCompleted);
    Subscribe<TPermissionRequestedHandler>(&ICoreWebView2::add_PermissionRequested,
                                           &ICoreWebView2::remove_PermissionRequested,
                                           &TWebView2BrowserPeer::OnPermissionRequested);
  }

  // Downloads are an event of a later interface; a runtime without it cannot be asked.
  // FCore4 is kept only while the handler is registered.
  HRESULT AddDownloadRefusal(const ComPtr<ICoreWebView2>& core) {
    ComPtr<ICoreWebView2_4> core4;
    if (FAILED(core.As(&core4)) || !core4) {
      OutputDebugLine("[WEBVIEW] 运行时没有 ICoreWebView2_4，无法拦截下载。");
      return E_NOINTERFACE;
    }
    auto handler = TDownloadStartingHandler::Make([](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
      if (args) RefuseDownload(args);  // whether or not the peer still lives
      return S_OK;
    });
    const HRESULT added = core4->add_DownloadStarting(handler.Get(), &FDownloadToken);
    if (FAILED(added)) {
      OutputDebugLine("[WEBVIEW] 下载拦截注册失败，无法拦截下载。");
      return added;
    }
    FCore4 = core4;
    return S_OK;
  }

  void OnPermissionRequested(ICoreWebView2PermissionRequestedEventArgs* args) { RefusePermission(args); }

  // Frames are held to the same rule as the top-level document.
  void OnNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args) {
    if (!FOwner.OnNavigationStarting) return;
    TCoTaskString uri;
    args->get_Uri(uri.Put());
    TWVNavigationStartingArgs navigation{uri.Utf8()};
    FOwner.OnNavigationStarting(FOwner, navigation);
    if (navigation.Cancel) args->put_Cancel(TRUE);
  }

  // A cancelled NavigationStarting does not always keep the document: some runtimes
  // commit about:blank all the same (WebView2Feedback #3321). Whatever top-level
  // document has committed is put to the host's rule once more; one it refuses is
  // replaced by the page the host navigated to.
  void OnSourceChanged(ICoreWebView2SourceChangedEventArgs*) { CheckCommittedDocument(); }
  void OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs*) { CheckCommittedDocument(); }

  void CheckCommittedDocument() {
    if (!FCore || !FOwner.OnNavigationStarting || FHostUrl.empty()) return;
    TCoTaskString text;
    if (FAILED(FCore->get_Source(text.Put())) || text.Get() == nullptr) return;
    const std::string source = text.Utf8();
    TWVNavigationStartingArgs committed{source};
    FOwner.OnNavigationStarting(FOwner, committed);
    if (!committed.Cancel) {
      FReplacing.clear();
      return;
    }
    if (source == FReplacing) return;  // already on its way back
    FReplacing = source;
    OutputDebugLine("[WEBVIEW] 顶层文档绕过了导航拦截，已换回入口页：" + source);
    FCore->Navigate(Utf8ToWide(FHostUrl).c_str());
  }

  void OnWebMessageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
    TWebMessageArgs message(args);
    if (FOwner.OnWebMessageReceived) FOwner.OnWebMessageReceived(FOwner, FOwner, message);
  }

  void OnWebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
    TResourceRequestedArgs request(args);
    if (FOwner.OnWebResourceRequested) FOwner.OnWebResourceRequested(FOwner, FOwner, request);
  }

  void OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    args->get_ProcessFailedKind(&kind);
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) FBrowserExited = true;
    if (FOwner.OnProcessFailed) FOwner.OnProcessFailed(FOwner, TWVProcessFailedArgs{KindOf(kind)});
  }

  void OnNewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    if (!FOwner.OnNewWindowRequested) return;
    TCoTaskString uri;
    args->get_Uri(uri.Put());
    TWVNewWindowRequestedArgs request{uri.Utf8()};
    FOwner.OnNewWindowRequested(FOwner, request);
    if (request.Handled) args->put_Handled(TRUE);  // and no window is given
  }

  void Close() {
    if (FRoot) RemoveWindowSubclass(FRoot, &TWebView2BrowserPeer::RootWindowProc, reinterpret_cast<UINT_PTR>(this));
    FRoot = nullptr;
    auto& browsers = BrowsersByWindow();
    if (const auto found = browsers.find(FParent); found != browsers.end() && found->second == this)
      browsers.erase(found);
    if (FCore)
      for (const TSubscription& subscription : FSubscriptions) (FCore.Get()->*subscription.Remove)(subscription.Token);
    FSubscriptions.clear();
    if (FCore4) FCore4->remove_DownloadStarting(FDownloadToken);
    FCore4.Reset();
    FCore.Reset();
    if (FController) FController->Close();
    FController.Reset();
  }

  // The runtime positions its own windows on the screen: it learns of every move of
  // the top-level window.
  static LRESULT CALLBACK RootWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR) {
    auto* self = reinterpret_cast<TWebView2BrowserPeer*>(id);
    if (message == WM_MOVE || message == WM_MOVING) {
      if (self->FController) self->FController->NotifyParentWindowPositionChanged();
    }
    // The message may end the browser (a close): the peer is asked only if it lives.
    const std::weak_ptr<TWebView2BrowserPeer*> alive = self->FAlive;
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (alive.lock()) self->FollowRootWindow(message, wParam);
    return result;
  }

  // A hidden or minimised window hides the page (the runtime then throttles it and
  // trims its memory, and the page sees document.visibilityState "hidden"); the
  // controller keeps its last bounds meanwhile. Each time the window comes back or
  // takes the focus, the keyboard goes to the page.
  void FollowRootWindow(UINT message, WPARAM wParam) {
    if (!FController) return;
    switch (message) {
      case WM_WINDOWPOSCHANGED:
      case WM_SIZE: ShowPage(PageCanBeSeen()); break;
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) FocusPage();
        break;
      case WM_SETFOCUS: FocusPage(); break;
      default: break;
    }
  }

  bool PageCanBeSeen() const {
    return FRoot != nullptr && IsWindowVisible(FRoot) && !IsIconic(FRoot) && IsWindowVisible(FParent);
  }

  void ShowPage(bool visible) {
    if (visible == FPageShown) return;
    FPageShown = visible;
    FController->put_IsVisible(visible ? TRUE : FALSE);
    if (!visible) return;
    FitControllerTo(FController.Get(), FParent);
    FocusPage();
  }

  void FocusPage() {
    if (FController) FController->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  TWVBrowser& FOwner;
  std::shared_ptr<TWebView2BrowserPeer*> FAlive = std::make_shared<TWebView2BrowserPeer*>(this);
  std::shared_ptr<TWebView2Environment> FEnvironment;
  HWND FParent = nullptr;
  HWND FRoot = nullptr;
  bool FCreating = false;
  bool FBrowserExited = false;
  bool FPageShown = false;
  std::string FHostUrl;
  std::string FReplacing;
  ComPtr<ICoreWebView2Controller> FController;
  ComPtr<ICoreWebView2> FCore;
  ComPtr<ICoreWebView2_4> FCore4;
  EventRegistrationToken FDownloadToken{};
  std::vector<TSubscription> FSubscriptions;
};

}  // namespace

ICoreWebView2Controller* ControllerIn(HWND windowParent) {
  const auto& browsers = BrowsersByWindow();
  const auto found = browsers.find(windowParent);
  return found == browsers.end() ? nullptr : found->second->Controller();
}

void UpdatePageVisibility(HWND windowParent) {
  const auto& browsers = BrowsersByWindow();
  if (const auto found = browsers.find(windowParent); found != browsers.end()) found->second->UpdatePageVisibility();
}

std::unique_ptr<IWVBrowserPeer> MakeWebView2BrowserPeer(TWVBrowser& browser) {
  return std::make_unique<TWebView2BrowserPeer>(browser);
}

}  // namespace Platform
