// The stand-in's environment, controller and CoreWebView2.
#include "tests/platform/windows/standin/StandInWebView.h"

#include <algorithm>
#include <cstdio>

#include "tests/platform/windows/standin/StandInArgs.h"
#include "tests/platform/windows/standin/StandInHang.h"
#include "tests/platform/windows/standin/StandInStrict.h"

namespace StandIn {

namespace {

// The one error that Usable gives, both after Close and after the browser process died.
HRESULT Closed() { return HRESULT_FROM_WIN32(ERROR_INVALID_STATE); }

// The limit counts UTF-8 bytes and the dots come on top: 130 bytes at the default limit give 123.
std::string Shorten(const std::string& text, size_t limit = 120) {
  return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

// Without a '#', find returns npos and substr keeps the whole text; "page.html#top" becomes
// "page.html".
std::wstring WithoutFragment(const std::wstring& uri) { return uri.substr(0, uri.find(L'#')); }

// Upper case without leading zeros; eight digits and the terminator are the longest result, well
// within the buffer.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Reads the whole stream from where it stands, as a browser reads a body.
std::string ReadBody(IStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  char chunk[4096];
  for (;;) {
    ULONG read = 0;
    const HRESULT result = stream->Read(chunk, sizeof chunk, &read);
    // Appended before the result is tested, so bytes that came with a failing read are kept. A
    // short read does not end the loop, only a failure or a count of zero does.
    body.append(chunk, read);
    if (FAILED(result) || read == 0) break;
  }
  return body;
}

// Covers at most the first 60 bytes. The unsigned type matters: as signed char, bytes from 0x80 up
// would be negative and the range test would rest on the platform's char.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes.substr(0, 60)) text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  return text;
}

}  // namespace

// Turns "A: 1\r\nB:2" into the pairs (A, 1) and (B, 2). Order and repeated names are kept; lines
// without a colon, such as the empty one after a final line break, are left out.
THeaderList ParseHeaderBlock(const std::wstring& block) {
  THeaderList headers;
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find(L"\r\n", start);
    if (end == std::wstring::npos) end = block.size();
    const std::wstring line = block.substr(start, end - start);
    // The first colon splits the line, so a value may contain colons of its own.
    const size_t colon = line.find(L':');
    if (colon != std::wstring::npos) {
      std::wstring value = line.substr(colon + 1);
      while (!value.empty() && value.front() == L' ') value.erase(0, 1);
      headers.emplace_back(line.substr(0, colon), value);
    }
    // On the last line end is the block's size, so this steps past it and ends the loop.
    start = end + 2;
  }
  return headers;
}

// A JSON string literal's text; E_INVALIDARG for any other JSON value.
HRESULT STDMETHODCALLTYPE TWebMessageArgs::TryGetWebMessageAsString(LPWSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  // The size test comes first because a lone quote would pass as both the opening and the closing
  // one.
  if (FJson.size() < 2 || FJson.front() != L'"' || FJson.back() != L'"') return E_INVALIDARG;
  std::wstring value;
  for (size_t i = 1; i + 1 < FJson.size(); ++i) {
    wchar_t c = FJson[i];
    // The bound keeps the closing quote from being taken as the escaped character.
    if (c == L'\\' && i + 2 < FJson.size()) {
      c = FJson[++i];
      switch (c) {
        case L'n': c = L'\n'; break;
        case L't': c = L'\t'; break;
        case L'r': c = L'\r'; break;
        case L'b': c = L'\b'; break;
        case L'f': c = L'\f'; break;
        case L'u':
          // Four hex digits give one UTF-16 unit: 0041 becomes 'A'. A character outside the basic
          // plane comes as two such escapes, whose units are appended one after the other.
          // std::stoi throws if no hex digit follows.
          c = static_cast<wchar_t>(std::stoi(FJson.substr(i + 1, 4), nullptr, 16));
          i += 4;
          break;
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default: break;
      }
    }
    value += c;
  }
  *text = CoTaskCopy(value);
  return S_OK;
}

// ---- the response

HRESULT STDMETHODCALLTYPE TResponse::get_Content(IStream** content) { return FContent.CopyTo(content); }
HRESULT STDMETHODCALLTYPE TResponse::put_Content(IStream* content) {
  // The ComPtr takes a reference to the new stream and releases the one it held.
  FContent = content;
  return S_OK;
}
// The raw block is parsed anew on each call, so the caller gets a collection of its own, with one
// reference that Detach hands over.
HRESULT STDMETHODCALLTYPE TResponse::get_Headers(ICoreWebView2HttpResponseHeaders** headers) {
  *headers = Make<TResponseHeaders>(ParseHeaderBlock(FHeaders)).Detach();
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TResponse::get_StatusCode(int* status) {
  *status = FStatus;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TResponse::put_StatusCode(int status) {
  FStatus = status;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TResponse::get_ReasonPhrase(LPWSTR* reason) {
  *reason = CoTaskCopy(FReason);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TResponse::put_ReasonPhrase(LPCWSTR reason) {
  FReason = reason ? reason : L"";
  return S_OK;
}

// ---- the environment

namespace {

// Holds the two values of one exit. RaiseBrowserProcessExited makes a single object and passes it
// to each handler in turn.
class TBrowserExitedArgs final : public TObject<ICoreWebView2BrowserProcessExitedEventArgs> {
 public:
  TBrowserExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 processId) : FKind(kind), FId(processId) {}
  HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) override {
    *kind = FKind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override {
    *id = FId;
    return S_OK;
  }

 private:
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND FKind;
  UINT32 FId;
};

}  // namespace

// FBrowser is initialised before the body runs, so it is ready for AttachEnvironment. What is
// attached is a plain pointer, which the destructor has to take back.
TEnvironment::TEnvironment(std::shared_ptr<TBrowserProcess> browser, std::wstring arguments)
    : FBrowser(std::move(browser)), FArguments(std::move(arguments)) {
  AttachEnvironment(FBrowser, this);
}

TEnvironment::~TEnvironment() { DetachEnvironment(FBrowser, this); }

// The interfaces listed derive from one another in a single chain, so one pointer serves them all
// and IUnknown keeps one identity. Any other IID gets a null pointer and E_NOINTERFACE.
HRESULT STDMETHODCALLTYPE TEnvironment::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == __uuidof(IUnknown) || iid == __uuidof(ICoreWebView2Environment) ||
      iid == __uuidof(ICoreWebView2Environment2) || iid == __uuidof(ICoreWebView2Environment3) ||
      iid == __uuidof(ICoreWebView2Environment4) || iid == __uuidof(ICoreWebView2Environment5)) {
    *object = static_cast<ICoreWebView2Environment5*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TEnvironment::add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                                 EventRegistrationToken* token) {
  if (!handler || !token) return E_POINTER;
  // Numbers count up from 1 and are not reused, so a stale token can't remove a later handler.
  token->value = FNextToken++;
  FExitHandlers[token->value] = handler;
  return S_OK;
}

// An unknown token, or one removed before, erases nothing and still returns S_OK.
HRESULT STDMETHODCALLTYPE TEnvironment::remove_BrowserProcessExited(EventRegistrationToken token) {
  FExitHandlers.erase(token.value);
  return S_OK;
}

void TEnvironment::RaiseBrowserProcessExited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 processId) {
  // A handler may release the host's last reference to this environment; the extra one keeps it
  // alive until the loop is done.
  ComPtr<TEnvironment> keep(this);
  auto args = Make<TBrowserExitedArgs>(kind, processId);
  const auto copy = FExitHandlers;  // a handler may remove itself
  for (const auto& [token, handler] : copy)
    CallHost("browser-process-exited", [&] { handler->Invoke(static_cast<ICoreWebView2Environment*>(this), args.Get()); });
}

// Bad arguments fail at once. All else is reported through the handler from the message loop, so
// S_OK here says only that the request was accepted.
HRESULT STDMETHODCALLTYPE TEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  if (!IsWindow(parent)) return E_INVALIDARG;
  Record("create-controller");
  // These references go into the posted work, which would otherwise run with an environment or
  // handler the host has released meanwhile.
  ComPtr<TEnvironment> self(this);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
  Post([self, held, parent] {
    // Checked a second time because the host may destroy the window between its call and the
    // completion.
    if (!IsWindow(parent)) {
      held->Invoke(E_INVALIDARG, nullptr);
      return;
    }
    std::shared_ptr<TBrowserProcess> browser = self->Browser();
    if (const HRESULT refused = BrowserForNewController(self.Get(), browser); FAILED(refused)) {
      // The browser this environment joined is still ending.
      Record("controller-failed code=0x" + Hex(static_cast<uint32_t>(refused)));
      CallHost("controller-completed", [&] { held->Invoke(refused, nullptr); });
      return;
    }
    // The local reference lasts only until the posted work ends. A host that does not take its own
    // inside the handler loses the controller, and the destructor removes its window.
    auto webView = Make<TWebView>(self.Get(), parent);
    Record("controller-created");
    CallHost("controller-completed", [&] { held->Invoke(S_OK, webView.Get()); });
  });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                                   LPCWSTR headers,
                                                                   ICoreWebView2WebResourceResponse** response) {
  // Null reason or header text is stored as empty, because a std::wstring can't be built from a
  // null pointer.
  if (response == nullptr) return E_POINTER;
  *response = Make<TResponse>(content, status, reason ? reason : L"", headers ? headers : L"").Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TEnvironment::get_BrowserVersionString(LPWSTR* version) {
  *version = CoTaskCopy(L"0.0.0.0 stand-in");
  return S_OK;
}

// ---- the web view

TWebView::TWebView(TEnvironment* environment, HWND parent) : FEnvironment(environment), FParent(parent) {
  // The static initialiser registers the window class once for the process, however many web views
  // are made.
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PaintProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"PellokinStandInPage";
    return RegisterClassExW(&windowClass);
  }();
  (void)atom;
  // The window starts visible and with no size, which matches the initial FVisible and FBounds;
  // put_Bounds gives it its first area.
  FWindow = CreateWindowExW(0, L"PellokinStandInPage", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Messages sent during CreateWindowExW come before this pointer is set, so PaintProc has to cope
  // with finding null.
  SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TWebView::~TWebView() {
  // Close sets FWindow to null, and destroying the parent destroys this child window too; in both
  // cases there is nothing left to destroy.
  if (IsWindow(FWindow)) DestroyWindow(FWindow);
}

HRESULT TWebView::Usable() const {
  if (FClosed || FDead) return Closed();
  return S_OK;
}

// Sums the handler maps for the record that Close writes. A new event needs its map added both
// here and to the clearing in Close.
size_t TWebView::LiveHandlers() const {
  return FNavigationStarting.size() + FProcessFailed.size() + FWebMessageReceived.size() + FNewWindowRequested.size() +
         FWebResourceRequested.size() + FFrameNavigationStarting.size() + FPermissionRequested.size() +
         FDownloadStarting.size() + FSourceChanged.size() + FNavigationCompleted.size();
}

template <class THandler>
HRESULT TWebView::Add(THandlers<THandler>& handlers, THandler* handler, EventRegistrationToken* token) {
  if (FAILED(Usable())) return Usable();
  if (!handler || !token) return E_POINTER;
  // The counter is shared by the events of this web view, so a token from one event matches no
  // handler of another.
  token->value = FNextToken++;
  handlers[token->value] = handler;
  return S_OK;
}

template <class THandler>
HRESULT TWebView::Remove(THandlers<THandler>& handlers, EventRegistrationToken token) {
  handlers.erase(token.value);  // allowed on a closed controller too
  return S_OK;
}

// Runs the handlers before it returns, which is why callers can read the host's decision from args
// straight afterwards. A handler removed during the round is still called, as the copy holds a
// reference to it.
template <class THandler, class TArgs>
void TWebView::Raise(THandlers<THandler>& handlers, TArgs* args) {
  ComPtr<TWebView> keep(this);
  const auto copy = handlers;  // a handler may remove itself
  for (const auto& [token, handler] : copy)
    CallHost("event", [&] { handler->Invoke(static_cast<ICoreWebView2*>(this), args); });
}

// The value is stored even when the result is a failure, so a caller must go by the returned code.
HRESULT STDMETHODCALLTYPE TWebView::get_IsVisible(BOOL* isVisible) {
  *isVisible = FVisible;
  return Usable();
}
HRESULT STDMETHODCALLTYPE TWebView::put_IsVisible(BOOL isVisible) {
  if (FAILED(Usable())) return Usable();
  // Only a change is recorded. As FVisible starts TRUE, showing a new controller adds no line,
  // while hiding it adds two.
  if (FVisible != isVisible) {
    Record(std::string("visible ") + (isVisible ? "1" : "0"));
    // What the page's document.visibilityState becomes.
    Record(std::string("visibility-state ") + (isVisible ? "visible" : "hidden"));
  }
  FVisible = isVisible;
  // SW_SHOWNA shows the window without activating it.
  ShowWindow(FWindow, isVisible ? SW_SHOWNA : SW_HIDE);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TWebView::get_Bounds(RECT* bounds) {
  *bounds = FBounds;
  return Usable();
}
HRESULT STDMETHODCALLTYPE TWebView::put_Bounds(RECT bounds) {
  // The empty test that follows does not compare with the old bounds, so setting an empty area
  // twice records it twice, whereas "bounds" appears only on a change.
  if (FAILED(Usable())) return Usable();
  // A page laid out at no size at all reflows for nothing and shows nothing.
  if (IsRectEmpty(&bounds)) Record("empty-bounds");
  if (!EqualRect(&bounds, &FBounds))
    Record("bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
           std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
  FBounds = bounds;
  // MoveWindow wants a size, not a corner: left 10, top 20, right 110, bottom 220 make a window of
  // 100 by 200.
  MoveWindow(FWindow, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
  return S_OK;
}
HRESULT STDMETHODCALLTYPE TWebView::get_ParentWindow(HWND* parent) {
  *parent = FParent;
  return Usable();
}
HRESULT STDMETHODCALLTYPE TWebView::NotifyParentWindowPositionChanged() {
  if (FAILED(Usable())) return Usable();
  // Each call counts, but only the first one is recorded.
  if (FMoves++ == 0) Record("parent-moved");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::Close() {
  // A repeated Close does nothing and reports success.
  if (FClosed) return S_OK;
  Record("controller-close handlers-left=" + std::to_string(LiveHandlers()));
  // Set before handlers are released and the window is destroyed, so a call that comes back in
  // from either finds the controller closed. The count above has to be taken before the maps are
  // cleared.
  FClosed = true;
  FNavigationStarting.clear();
  FProcessFailed.clear();
  FWebMessageReceived.clear();
  FNewWindowRequested.clear();
  FWebResourceRequested.clear();
  FFrameNavigationStarting.clear();
  FPermissionRequested.clear();
  FDownloadStarting.clear();
  FSourceChanged.clear();
  FNavigationCompleted.clear();
  if (IsWindow(FWindow)) DestroyWindow(FWindow);
  FWindow = nullptr;
  // After a browser failure, Fail has already reported to the browser through BrowserFailed, so
  // the ordinary closing notice is skipped.
  if (!FDead) ControllerClosed(FEnvironment->Browser());
  OnWebViewGone(this);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::get_CoreWebView2(ICoreWebView2** core) {
  if (core == nullptr) return E_POINTER;
  *core = nullptr;
  // The out pointer is null by now, so a closed controller leaves the caller nothing to use or
  // release.
  if (FAILED(Usable())) return Usable();
  *core = static_cast<ICoreWebView2*>(this);
  AddRef();
  return S_OK;
}

// There is no Usable test, so the address can be read after Close too. Before the first document,
// and after the render process exits, it is about:blank.
HRESULT STDMETHODCALLTYPE TWebView::get_Source(LPWSTR* uri) {
  if (uri == nullptr) return E_POINTER;
  *uri = CoTaskCopy(FDocument.empty() ? L"about:blank" : FDocument);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::Navigate(LPCWSTR uri) {
  if (FAILED(Usable())) return Usable();
  if (uri == nullptr) return E_INVALIDARG;
  // The caller's string need not outlast the call, so the posted work gets a copy. Navigate
  // therefore returns before any NavigationStarting handler runs.
  const std::wstring target = uri;
  *FNavigated = true;
  Record("navigate " + Narrow(uri));
  ComPtr<TWebView> self(this);
  Post([self, target] { self->PageNavigate(target, false); });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::Reload() {
  if (FAILED(Usable())) return Usable();
  Record("reload");
  ComPtr<TWebView> self(this);
  // The address is fixed now, not when the work runs. LoadDocument is called directly, so a reload
  // passes neither NavigationStarting nor RaiseCommitted.
  const std::wstring target = FDocument;
  Post([self, target] { self->LoadDocument(target); });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (FAILED(Usable())) return Usable();
  if (script == nullptr) return E_INVALIDARG;
  FDocumentScripts.push_back(script);
  // The script's position doubles as its id: the first one added gets "1".
  const size_t count = FDocumentScripts.size();
  const std::wstring id = std::to_wstring(count);
  Record("document-script-added " + Shorten(Narrow(script), 60));
  // Applied asynchronously: the script is in place from its completion on, and only
  // documents created after that run it.
  ComPtr<TWebView> self(this);
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
  Post([self, held, id, count] {
    // Completions can come out of order when the delay changes between calls. The maximum keeps
    // the count from falling: if script 3 completes before script 2, it stays at 3.
    self->FScriptsInPlace = std::max(self->FScriptsInPlace, count);
    Record("document-script-in-place " + Narrow(id.c_str()));
    if (held) CallHost("script-added", [&] { held->Invoke(S_OK, id.c_str()); });
  }, DelayFromEnvironment(L"PELLOKIN_STANDIN_SCRIPT_ADDED_DELAY_MS"));
  return S_OK;
}

// Nothing is executed. The text is recorded and searched for the resume notice, and the handler
// later gets the JSON text null as the result.
HRESULT STDMETHODCALLTYPE TWebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (FAILED(Usable())) return Usable();
  if (script == nullptr) return E_INVALIDARG;
  Record("execute-script " + Shorten(Narrow(script), 200));
  // The resume notice: how many listeners of the current document hear it.
  if (std::wstring(script).find(L"dispatchEvent(new CustomEvent(\"pcSystemResume\"))") != std::wstring::npos) {
    size_t listeners = 0;
    // Only scripts the current document ran are searched, not those added since. With two run and
    // one of them listening, the record says listeners=1; with no document it says 0.
    for (size_t i = 0; !FDocument.empty() && i < FScriptsRanInDocument; ++i)
      listeners += FDocumentScripts[i].find(L"addEventListener(\"pcSystemResume\"") != std::wstring::npos;
    Record("page-event pcSystemResume listeners=" + std::to_string(listeners));
  }
  ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
  // Posted, so the completion does not come inside the host's own call; a null handler is simply
  // not told.
  if (held) Post([held] { CallHost("script-executed", [&] { held->Invoke(S_OK, L"null"); }); });
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::PostWebMessageAsString(LPCWSTR text) {
  if (FAILED(Usable())) return Usable();
  if (text == nullptr) return E_INVALIDARG;
  // Counted and stored before OnReply runs, so Replies() already includes this message there.
  ++FReplies;
  FLastReply = text;
  Record("reply " + Narrow(text));
  InvalidateRect(FWindow, nullptr, TRUE);
  OnReply(this);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (FAILED(Usable())) return Usable();
  if (uri == nullptr) return E_INVALIDARG;
  // Filters add up in the order given, and a request needs to match only one of them.
  FFilters.emplace_back(uri, context);
  Record("filter " + Narrow(uri) + " context=" + std::to_string(context));
  return S_OK;
}

// ---- what the page does

void TWebView::PageNavigate(const std::wstring& uri, bool userInitiated) {
  if (!Alive()) return;
  // The counter is shared by the web views of the process, so ids start at 1 and do not repeat
  // between them.
  static UINT64 navigationId = 0;
  const UINT64 id = ++navigationId;
  auto args = Make<TNavigationArgs>(uri, userInitiated, id);
  Raise(FNavigationStarting, args.Get());
  // The handlers have all returned here, so the decision is final.
  if (args->Cancelled()) {
    Record("navigation-cancelled " + Narrow(uri.c_str()));
    // Runtime 111 commits about:blank whatever Cancel says (WebView2Feedback #3321).
    if (_wcsnicmp(uri.c_str(), L"about:blank", 11) == 0) {
      FDocument = uri;
      ++FDocuments;
      Record("document " + Narrow(uri.c_str()) + " committed-despite-cancel");
      InvalidateRect(FWindow, nullptr, TRUE);
      RaiseCommitted(true, true, id);
      return;
    }
    RaiseCommitted(false, false, id);
    return;
  }
  Record("navigation-allowed " + Narrow(uri.c_str()));
  LoadDocument(uri);
  // LoadDocument returns nothing, so the outcome is read from FDocument, which it stores without
  // the fragment.
  RaiseCommitted(FDocument == WithoutFragment(uri), FDocument == WithoutFragment(uri), id);
}

void TWebView::LoadDocument(const std::wstring& uri) {
  const int status = PageRequest(uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT);
  // Zero means that no response came. Any other status commits the document, so a 404 page the
  // host answers with is a document too.
  if (status == 0) {
    Record("document-failed " + Narrow(uri.c_str()));
    return;
  }
  // Tested after the request, so the host is still asked for the document of a hung page.
  if (PageHangs(this)) {
    // The hung page process would have to commit the document.
    Record("document-not-committed " + Narrow(uri.c_str()));
    return;
  }
  FDocument = WithoutFragment(uri);
  ++FDocuments;
  // Settings written since the last navigation apply from this one on (#1049).
  if (FSettings) FSettings->TakeEffect();
  // Taken at the moment of commit: a script whose completion comes later waits for the next
  // document.
  FScriptsRanInDocument = FScriptsInPlace;
  for (size_t i = 0; i < FScriptsInPlace; ++i)
    Record("document-script-ran " + Shorten(Narrow(FDocumentScripts[i].c_str()), 60));
  Record("document " + Narrow(FDocument.c_str()) + " status=" + std::to_string(status));
  InvalidateRect(FWindow, nullptr, TRUE);
  // Last, so the address, the counts and the scripts already belong to the new document when the
  // scripted page acts on it.
  OnDocumentLoaded(this);
}

// Goes through filter, event and response in that order. A request that matches no filter never
// reaches the handlers, and either a missing filter or a missing answer gives 0.
int TWebView::PageRequest(const std::wstring& target, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (!Alive()) return 0;
  const std::wstring uri = WithoutFragment(target);
  const std::string name = Narrow(uri.c_str());
  // Both parts must fit in the same filter: its context, or the one for all contexts, and its
  // pattern against the address without fragment.
  const bool filtered = std::any_of(FFilters.begin(), FFilters.end(), [&](const auto& filter) {
    return (filter.second == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.second == context) &&
           MatchesWildcard(filter.first, uri);
  });
  if (!filtered) {
    Record("network-request " + name);  // the stand-in has no network: the load fails
    return 0;
  }
  auto args = Make<TResourceRequestedArgs>(uri, context);
  Raise(FWebResourceRequested, args.Get());
  // No reference is taken here; args lives to the end of the method.
  ICoreWebView2WebResourceResponse* response = args->Response();
  if (response == nullptr) {
    Record("unanswered " + name);
    return 0;
  }
  int status = 0;
  TCoTaskText reason;
  ComPtr<IStream> content;
  ComPtr<ICoreWebView2HttpResponseHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  response->get_StatusCode(&status);
  response->get_ReasonPhrase(&reason.Text);
  response->get_Content(&content);
  response->get_Headers(&headers);
  // Reading starts at the stream's current position, so a stream the host left at its end is
  // recorded with bytes=0.
  const std::string body = ReadBody(content.Get());
  Record("response " + name + " status=" + std::to_string(status) + " reason=" + Narrow(reason.Text) +
         " bytes=" + std::to_string(body.size()));
  if (headers && SUCCEEDED(headers->GetIterator(&iterator))) {
    BOOL has = FALSE;
    // The first query covers an empty collection; after that MoveNext itself says whether another
    // header follows.
    for (iterator->get_HasCurrentHeader(&has); has; iterator->MoveNext(&has)) {
      TCoTaskText header, value;
      iterator->GetCurrentHeader(&header.Text, &value.Text);
      Record("header " + name + " " + Narrow(header.Text) + ": " + Narrow(value.Text));
    }
  }
  Record("body " + name + " " + Printable(body));
  return status;
}

void TWebView::PagePost(const std::wstring& json, const std::wstring& source) {
  // A page that has no document, as before the first load or after a renderer exit, can't post.
  if (!Alive() || FDocument.empty()) return;
  if (PageHangs(this)) {
    Record("post-not-run (the page hangs)");
    return;
  }
  std::wstring value;
  // What the host receives is the serialised value, not the text as the script step wrote it.
  if (!ReserialiseJson(json, value)) {
    Record("post-not-json " + Shorten(Narrow(json.c_str())));  // a page can only post values
    return;
  }
  auto args = Make<TWebMessageArgs>(value, source.empty() ? FDocument : source);
  Record("post " + Shorten(Narrow(value.c_str())));
  Raise(FWebMessageReceived, args.Get());
}

void TWebView::PageNewWindow(const std::wstring& uri) {
  if (!Alive()) return;
  auto args = Make<TNewWindowArgs>(uri);
  Raise(FNewWindowRequested, args.Get());
  // Only a request that was handled without supplying a window counts as refused. Leaving it
  // unhandled or supplying a window both count as opened.
  if (args->Handled() && !args->GaveWindow())
    Record("new-window-refused " + Narrow(uri.c_str()));
  else
    Record("new-window-opened " + Narrow(uri.c_str()));  // the runtime's own window, outside the host
}

void TWebView::Fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  if (!Alive()) return;
  Record("process-failed kind=" + std::to_string(kind));
  // Cleared before the event, so a handler already sees no document: posts are ignored and
  // get_Source gives about:blank until a page loads again.
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) FDocument.clear();
  auto args = Make<TProcessFailedArgs>(kind);
  // Raise holds a reference only while it runs, and the members are used again after it.
  ComPtr<TWebView> keep(this);
  Raise(FProcessFailed, args.Get());
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    // Set after the handlers have run, so the controller still accepts their calls during the
    // event and refuses them from here on.
    FDead = true;  // the controller stays an object, but every call fails
    BrowserFailed(FEnvironment->Browser());
    OnWebViewGone(this);
  }
}

LRESULT CALLBACK TWebView::PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  auto* self = reinterpret_cast<TWebView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  PAINTSTRUCT paint;
  // BeginPaint also marks the area as painted. It has to be called even without an object, or
  // Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &paint);
  RECT area;
  GetClientRect(window, &area);
  HBRUSH background = CreateSolidBrush(RGB(0xF4, 0xF7, 0xFB));
  FillRect(dc, &area, background);
  // The brush is made on each paint and would leak a GDI object each time if it were not deleted.
  DeleteObject(background);
  if (self) {
    SetBkMode(dc, TRANSPARENT);
    std::wstring text = L"WebView2 stand-in runtime\n\nDocument: " + self->FDocument +
                        L"\nReplies posted by the host: " + std::to_wstring(self->FReplies) +
                        L"\nLast reply: " + self->FLastReply.substr(0, 160);
    // Leaves a margin of 24 pixels on each side of the text.
    InflateRect(&area, -24, -24);
    DrawTextW(dc, text.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_WORDBREAK);
  }
  EndPaint(window, &paint);
  return 0;
}

}  // namespace StandIn
