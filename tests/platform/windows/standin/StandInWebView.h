/*
 * Plays the browser side of WebView2 inside the test process, so a host can be driven without a
 * real runtime. TEnvironment creates a TWebView through posted work; the host then registers
 * handlers and filters and calls Navigate. The page functions raise those handlers synchronously,
 * read the answer from the event arguments and write what happened to the record. Closing or a
 * dead browser process makes most later calls fail, and interface members that are not modelled
 * return E_NOTIMPL. Objects are reference counted, and each web view keeps its environment alive.
 */
#pragma once
// The stand-in's environment, controller and CoreWebView2.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/windows/standin/StandIn.h"
#include "tests/platform/windows/standin/StandInBrowser.h"
#include "tests/platform/windows/standin/StandInLockdown.h"

namespace StandIn {

// TWebView holds a ComPtr to this type before it is defined, so code that creates or releases that
// pointer belongs in the source file, where the type is complete.
class TEnvironment;

// One response as the host made it; the browser reads it back through its interface.
class TResponse final : public TObject<ICoreWebView2WebResourceResponse> {
 public:
  // Takes a reference to the stream, which may be null: a response without a body. The texts are
  // taken by value and moved in.
  TResponse(IStream* content, int status, std::wstring reason, std::wstring headers)
      : FContent(content), FStatus(status), FReason(std::move(reason)), FHeaders(std::move(headers)) {}
  // Hands out the stream itself, not a copy, so reading it moves the position for everyone who
  // holds it.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  // The collection is built from the stored text, so changing what the caller receives does not
  // change the response.
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
  // Any number is stored unchecked. PageRequest takes 0 as no answer, so a response with status 0
  // counts as a failed load.
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override;
  // The caller gets its own copy and frees it with CoTaskMemFree.
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override;

 private:
  ComPtr<IStream> FContent;
  int FStatus;
  std::wstring FReason;
  // The header block as the host wrote it, lines divided by CR LF; it is split up only when asked
  // for.
  std::wstring FHeaders;
};

// The controller and its CoreWebView2 are one object, as they live and die together.
// The browser answers for ICoreWebView2 up to ICoreWebView2_4 (downloads) and the
// controller up to Controller4 (external drop), each as far as the runtime's
// interface levels reach (StandInRuntime.cpp).
class TWebView final : public TObject<ICoreWebView2Controller4, ICoreWebView2_4> {
 public:
  // Expects a live parent window; CreateCoreWebView2Controller tests that just before it
  // constructs the object.
  TWebView(TEnvironment* environment, HWND parent);
  // Covers a host that releases the controller without calling Close, which would otherwise leave
  // the page window behind.
  ~TWebView() override;

  // The two interface chains each bring their own IUnknown base, so the pointer has to be chosen
  // by IID, with one of them serving as the object's identity.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  // ---- what the page does (the scripted page calls these)
  void PageNavigate(const std::wstring& uri, bool userInitiated);
  // Asks the host for a resource; records the answer. Returns the status, 0 if none.
  int PageRequest(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  // The json text must be one JSON value; text that is not is recorded and not delivered. An empty
  // source stands for the current document.
  void PagePost(const std::wstring& json, const std::wstring& source);
  // Raises NewWindowRequested and records what the host decided; no window is opened by it.
  void PageNewWindow(const std::wstring& uri);
  // A renderer exit only drops the document and a later navigation can bring one back, while a
  // browser exit ends the web view for good. Other kinds just raise the event.
  void Fail(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // (StandInLockdown.cpp) A download, a permission request and a frame's navigation
  // of the page; a key pressed in the page and a right-click.
  void PageDownload(const std::wstring& uri);
  void PagePermission(COREWEBVIEW2_PERMISSION_KIND kind, const std::wstring& uri);
  void PageFrameNavigate(const std::wstring& uri);
  void PageKey(const std::string& key);
  void PageContextMenu();
  // Empty means no document. The reference follows the member, so a caller that needs the old
  // address across a navigation must copy it.
  const std::wstring& Document() const { return FDocument; }
  // The page functions test this first, so script steps played after the end do nothing.
  bool Alive() const { return !FClosed && !FDead; }
  // Counts PostWebMessageAsString calls that passed their checks; a refused call does not count.
  int Replies() const { return FReplies; }
  // Grows with each commit, so a reload of the same address can be told from no load at all.
  int Documents() const { return FDocuments; }
  // (StandInRuntime.cpp) A chained timer of the page, run as Chromium runs it, and the
  // number of its ticks so far (recorded as "page-timer-ticks <n>").
  void PageTimer(UINT everyMs);
  void RecordTimerTicks();
  // Whether the page counts as hidden to the renderer: the controller not visible, or
  // its window minimised or hidden (occlusion), unless the browser's arguments say
  // otherwise.
  bool PageHidden() const;

  // ---- ICoreWebView2Controller
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override;
  // The page window follows the flag. Setting the same value again records nothing but still calls
  // ShowWindow.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  // The rectangle is in client coordinates of the parent, as the page window is its child.
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  // Members that return E_NOTIMPL leave their out parameters untouched, so a caller must look at
  // the result before it uses a value.
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                  EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override { return E_NOTIMPL; }
  // An event that is not modelled refuses its handler and writes no token, so the caller has
  // nothing to remove later.
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                      EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
  // The parent given at construction stays for life; FParent and the child window are both tied to
  // it.
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return E_NOTIMPL; }
  // Changes nothing in the page; it only lets a test see that the host passed its moves on.
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  // Lets go of the host's handlers and the page window, but the object itself lives on until its
  // last reference is released.
  HRESULT STDMETHODCALLTYPE Close() override;
  // Returns this same object under its other interface with a reference added, so a host that
  // keeps only the core pointer keeps the controller alive as well.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** core) override;

  // ---- ICoreWebView2Controller2 to 4: only external drop is modelled
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler*,
                                                          EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override;

  // ---- ICoreWebView2
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  // Only a null address or an unusable controller fails here; a load that goes wrong shows later,
  // in the events and the record.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  // Documents come through addresses only, so each of them passes the resource filters or counts
  // as a network request.
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  // The events that are modelled share one pattern: the pair forwards to Add and Remove with the
  // map of that event. The handler is referenced until it is removed or the controller is closed.
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return Add(FNavigationStarting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
    return Remove(FNavigationStarting, token);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                               EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return E_NOTIMPL; }
  // Handlers are told of commits only; a navigation that is refused or fails goes to
  // NavigationCompleted alone.
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return Add(FSourceChanged, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override {
    return Remove(FSourceChanged, token);
  }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                               EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  // PageNavigate has a matching RaiseCommitted on each way out after the event was raised, so a
  // handler can pair start and end by the navigation id.
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return Add(FNavigationCompleted, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
    return Remove(FNavigationCompleted, token);
  }
  // The handler type is the same as for the main document, but the map is separate: a handler
  // registered only here does not see top-level navigations.
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return Add(FFrameNavigationStarting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override {
    return Remove(FFrameNavigationStarting, token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                         EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                    EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return Add(FPermissionRequested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override {
    return Remove(FPermissionRequested, token);
  }
  // Raised while calls on the controller still work, even when the browser process is what failed.
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return Add(FProcessFailed, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
    return Remove(FProcessFailed, token);
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  // Scripts are never taken out. Ids, FScriptsInPlace and FScriptsRanInDocument all count
  // positions in the list and would go wrong if an entry were removed.
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return E_NOTIMPL; }
  // A null handler is accepted, and the script is recorded all the same.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override { return E_NOTIMPL; }
  // Fetches the current address again through the resource handlers. The address in FDocument
  // carries no fragment after a normal load.
  HRESULT STDMETHODCALLTYPE Reload() override;
  // Replies are modelled as strings only; a JSON reply is refused and not counted.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  // The reply reaches the scripted page inside this call, so steps it triggers can raise events
  // before the host gets control back.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  // A message is raised only for a live page that has a document and does not hang, and its value
  // comes through a JSON check first.
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return Add(FWebMessageReceived, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
    return Remove(FWebMessageReceived, token);
  }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR,
                                                       ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                             ICoreWebView2DevToolsProtocolEventReceiver**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  // A handler that leaves the request unhandled lets the window open, and the record then says so.
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return Add(FNewWindowRequested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
    return Remove(FNewWindowRequested, token);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
                                                                 EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return E_NOTIMPL; }
  // Registering a handler is not enough: without a matching AddWebResourceRequestedFilter it is
  // not called.
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return Add(FWebResourceRequested, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) override {
    return Remove(FWebResourceRequested, token);
  }
  // The pattern may hold stars, each matching any run of characters, including none; the rest is
  // compared exactly, letter case included.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                          const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  // A filter once added stays for the life of the web view.
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR,
                                                             const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*,
                                                     EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override { return E_NOTIMPL; }

  // ---- ICoreWebView2_2 and _3: not used here
  HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler*,
                                                            EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*,
                                                 EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager**) override { return E_NOTIMPL; }
  // The environment can't be reached from the web view; the host has to keep the one it was given.
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR,
                                                              COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR) override { return E_NOTIMPL; }

  // ---- ICoreWebView2_4
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler*,
                                             EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken) override { return E_NOTIMPL; }
  // Asking with no buffer returns the size needed, which is above 0 for a variable that is set.
  // The value does not matter, so "0" makes the call fail as well.
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventRegistrationToken* token) override {
    // PELLOKIN_STANDIN_DOWNLOAD_EVENT_FAILS: the runtime has the interface but refuses the handler.
    if (GetEnvironmentVariableW(L"PELLOKIN_STANDIN_DOWNLOAD_EVENT_FAILS", nullptr, 0) > 0) return E_UNEXPECTED;
    return Add(FDownloadStarting, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) override {
    return Remove(FDownloadStarting, token);
  }

 private:
  // Keyed by token. As tokens only grow and the map is ordered, handlers run in the order they
  // were registered.
  template <class THandler>
  using THandlers = std::map<int64_t, ComPtr<THandler>>;

  // Leaves the token unwritten on failure: first for an unusable controller, then for a null
  // handler or token.
  template <class THandler>
  HRESULT Add(THandlers<THandler>& handlers, THandler* handler, EventRegistrationToken* token);
  // Needs no live controller, so a host may clean up its tokens after Close, when the map is
  // already empty.
  template <class THandler>
  HRESULT Remove(THandlers<THandler>& handlers, EventRegistrationToken token);
  // Borrows args for the duration of the call; the caller keeps the reference and reads the result
  // from it.
  template <class THandler, class TArgs>
  void Raise(THandlers<THandler>& handlers, TArgs* args);
  // Calls on a closed controller, or one whose browser process died, fail.
  HRESULT Usable() const;
  // After Close this is 0, since the maps are cleared there.
  size_t LiveHandlers() const;
  // Either commits the document completely or leaves the previous one in place with its counts and
  // scripts.
  void LoadDocument(const std::wstring& uri);
  // (StandInRuntime.cpp) The events of a navigation's end: SourceChanged when a new
  // document committed, then NavigationCompleted.
  void RaiseCommitted(bool newDocument, bool success, UINT64 navigationId);
  void TimerTick(UINT everyMs, ULONGLONG due);
  // Static because Windows calls it without an object; the object is found through the pointer
  // stored with the window.
  static LRESULT CALLBACK PaintProc(HWND, UINT, WPARAM, LPARAM);

  // Keeps the environment, and through it the shared browser process object, alive. The
  // environment holds no web view in return, so no reference cycle arises.
  ComPtr<TEnvironment> FEnvironment;
  // Belongs to the host and is never destroyed here.
  HWND FParent;
  HWND FWindow = nullptr;  // where the "page" draws
  // Starts empty, so the first real area counts as a change and is recorded.
  RECT FBounds{};
  BOOL FVisible = TRUE;
  // Set once and never reset. Unlike FDead it comes from the host's own call, and it alone makes a
  // second Close do nothing.
  bool FClosed = false;
  // Set when the browser process has exited. Close still works afterwards and releases the
  // handlers.
  bool FDead = false;
  // 0 is never given out, so a host can use a zero token to mean that nothing is registered.
  int64_t FNextToken = 1;
  int FReplies = 0;
  int FDocuments = 0;
  int FMoves = 0;
  // The committed address. It is empty before the first commit and after a renderer exit, and a
  // failed or hung load leaves it as it was.
  std::wstring FDocument;
  // Kept whole; PaintProc shows only its first 160 characters.
  std::wstring FLastReply;
  // Pattern and context of each filter. A request is checked against them with its own context, so
  // a filter for documents does not let other resources through.
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> FFilters;
  // Holds a script from the moment of the call, which is earlier than it takes effect. It only
  // grows, so it is never shorter than the two counts below.
  std::vector<std::wstring> FDocumentScripts;
  // Scripts count from their completion on: the first this many are in place, and the
  // current document ran this many when it was created.
  size_t FScriptsInPlace = 0;
  // Stays the same while a document lives, even as FScriptsInPlace goes up: with two scripts in
  // place at the load and a third completing later, it remains 2 until the next document.
  size_t FScriptsRanInDocument = 0;
  // Each event has a map of its own, and a new one must also be counted in LiveHandlers and
  // cleared in Close; otherwise handlers stay referenced after closing and the record understates
  // them.
  THandlers<ICoreWebView2NavigationStartingEventHandler> FNavigationStarting;
  THandlers<ICoreWebView2ProcessFailedEventHandler> FProcessFailed;
  THandlers<ICoreWebView2WebMessageReceivedEventHandler> FWebMessageReceived;
  THandlers<ICoreWebView2NewWindowRequestedEventHandler> FNewWindowRequested;
  THandlers<ICoreWebView2WebResourceRequestedEventHandler> FWebResourceRequested;
  THandlers<ICoreWebView2NavigationStartingEventHandler> FFrameNavigationStarting;
  THandlers<ICoreWebView2PermissionRequestedEventHandler> FPermissionRequested;
  THandlers<ICoreWebView2DownloadStartingEventHandler> FDownloadStarting;
  THandlers<ICoreWebView2SourceChangedEventHandler> FSourceChanged;
  THandlers<ICoreWebView2NavigationCompletedEventHandler> FNavigationCompleted;
  BOOL FAllowExternalDrop = TRUE;
  int64_t FTimerTicks = 0;
  ULONGLONG FHiddenSince = 0;  // the tick count at which the page was last hidden; 0 while shown
  std::shared_ptr<bool> FNavigated = std::make_shared<bool>(false);  // the first Navigate came
  // May be null, so LoadDocument tests it before it lets written settings take effect.
  ComPtr<TSettings> FSettings;
};

// An environment bound to the browser process of its user data folder
// (StandInBrowser.h); it answers up to ICoreWebView2Environment5 (BrowserProcessExited).
class TEnvironment final : public TObject<ICoreWebView2Environment5> {
 public:
  // The browser's arguments, as the host's options gave them.
  TEnvironment(std::shared_ptr<TBrowserProcess> browser, std::wstring arguments);
  // Ends the link with the browser object that the constructor made; FBrowser is still valid while
  // this runs.
  ~TEnvironment() override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  // Returns the shared pointer by reference, so whoever needs the browser beyond the environment's
  // life must copy it.
  const std::shared_ptr<TBrowserProcess>& Browser() const { return FBrowser; }
  // Handlers may remove themselves or release the environment during the call; it works on a copy
  // and holds a reference to itself.
  void RaiseBrowserProcessExited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 processId);
  bool HasArgument(const std::wstring& argument) const;
  // Whether a feature is in a --disable-features list of the arguments.
  bool FeatureDisabled(const std::wstring& feature) const;

  // The parent must be a window both now and when the posted work runs. If the browser refuses the
  // controller, the handler gets the error and a null controller.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  // The host passes the result back as the answer to a resource request; content may be null.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  // Gives a fixed text rather than the version of an installed runtime, and the caller frees it.
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                           EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return E_NOTIMPL; }
  // ---- ICoreWebView2Environment2 to 4: not used here
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                                     ICoreWebView2WebResourceRequest**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND, IUnknown**) override { return E_NOTIMPL; }
  // ---- ICoreWebView2Environment5
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override;

 private:
  // Shared, so several environments can be bound to the same browser process object.
  std::shared_ptr<TBrowserProcess> FBrowser;
  std::wstring FArguments;
  // The references held here keep the handlers alive until they are removed or the environment is
  // destroyed.
  std::map<int64_t, ComPtr<ICoreWebView2BrowserProcessExitedEventHandler>> FExitHandlers;
  // Counts apart from the web view's tokens, so equal numbers from the two mean different
  // registrations.
  int64_t FNextToken = 1;
};

// The page's script, played against the newest live web view (PELLOKIN_STANDIN_SCRIPT).
// It starts when the first document has loaded.
void OnDocumentLoaded(TWebView* webView);
// Called from Close and from a browser failure. A web view that failed and is then closed reports
// twice, so a second call for the same object must do no harm.
void OnWebViewGone(TWebView* webView);
// Runs inside the host's PostWebMessageAsString call, once the reply has been counted and
// recorded.
void OnReply(TWebView* webView);
// Plays one step of the script language at once against the current page.
void PlayStep(const std::string& line);

}  // namespace StandIn
