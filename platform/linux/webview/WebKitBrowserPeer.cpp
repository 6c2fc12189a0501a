// The browser on WebKitGTK: a WebKitWebView in the window parent's box, with the page's
// message API injected at document start and resource filters served through the
// environment's scheme handlers.
#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include "platform/DeveloperTools.h"
#include "platform/SecureZero.h"
#include "platform/linux/webview/PageScripts.h"
#include "platform/linux/webview/WebKitHiddenPage.h"
#include "platform/linux/webview/WebKitLockdown.h"
#include "platform/linux/webview/WebKitViewFocus.h"
#include "platform/linux/webview/WebViewLinux.h"
#include "platform/linux/webview/WebViewText.h"

namespace Platform {

namespace {

class TResourceRequestedArgs final : public TWVWebResourceRequestedArgs {
 public:
  explicit TResourceRequestedArgs(WebKitURISchemeRequest* request) : FRequest(request) {}
  bool GetRequestUri(std::string& uri) const override {
    const char* text = webkit_uri_scheme_request_get_uri(FRequest);
    if (!text) return false;
    uri = text;
    return true;
  }
  void SetResponse(TWVWebResourceResponseRef response) override { FResponse = std::move(response); }
  const TWVWebResourceResponseRef& Response() const { return FResponse; }

 private:
  WebKitURISchemeRequest* FRequest;
  TWVWebResourceResponseRef FResponse;
};

// The message stays the engine's JavaScript string until the host reads it: its length
// is known without a copy, and the host's copy is made only for a message it takes.
class TWebMessageArgs final : public TWVWebMessageReceivedArgs {
 public:
  TWebMessageArgs(TGRef<JSCValue> message, std::string source) : FMessage(std::move(message)), FSource(std::move(source)) {}
  bool GetWebMessageAsJson(std::string& json) const override {
    TGString text(jsc_value_to_string(FMessage.Get()));
    if (!text.Get()) return false;
    json.assign(text.Get());
    return true;
  }
  size_t WebMessageMinimumSize() const override {
    auto length = TGRef<JSCValue>::Take(jsc_value_object_get_property(FMessage.Get(), "length"));
    if (!length || !jsc_value_is_number(length.Get())) return 0;
    const double units = jsc_value_to_double(length.Get());
    return units > 0 ? static_cast<size_t>(units) : 0;
  }
  std::string Source() const override { return FSource; }

 private:
  TGRef<JSCValue> FMessage;
  std::string FSource;
};

std::string StringProperty(JSCValue* object, const char* name) {
  auto value = TGRef<JSCValue>::Take(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.Get())) return {};
  TGString text(jsc_value_to_string(value.Get()));
  return text.Get() ? std::string(text.Get()) : std::string();
}

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* peer = static_cast<TWebKitBrowserPeer*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!peer->Created() || !value || !jsc_value_is_object(value)) return;
  auto message = TGRef<JSCValue>::Take(jsc_value_object_get_property(value, "message"));
  if (!message || !jsc_value_is_string(message.Get())) return;
  TWebMessageArgs args(std::move(message), StringProperty(value, "source"));
  TWVBrowser& owner = peer->Owner();
  if (owner.OnWebMessageReceived) owner.OnWebMessageReceived(owner, owner, args);
}

// Asks the host whether a navigation to the URI may go on.
bool NavigationRefused(TWVBrowser& owner, const char* uri) {
  if (!owner.OnNavigationStarting) return false;
  TWVNavigationStartingArgs args;
  args.Uri = uri ? uri : "";
  owner.OnNavigationStarting(owner, args);
  return args.Cancel;
}

// A load of the top-level document (WebKit reports loads of the main frame only) that
// is redirected is asked about again, and stopped if refused.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_REDIRECTED) return;
  auto* peer = static_cast<TWebKitBrowserPeer*>(data);
  const std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
  if (NavigationRefused(peer->Owner(), uri.c_str())) {
    peer->NoteRefusedLoad(uri);
    webkit_web_view_stop_loading(view);
  }
}

// A stopped load ends as a failure: the error page that WebKit would put in the
// document's place is not shown.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError*, gpointer data) {
  return static_cast<TWebKitBrowserPeer*>(data)->TakeRefusedLoad(failingUri ? failingUri : "") ? TRUE : FALSE;
}

// Every navigation is decided here, before anything is fetched, from the URI that it
// asks for (at a load's start WebKit still reports the old one). A refused one leaves
// the document as it was. WebKitGTK does not say which frame a navigation is for, so
// frames are asked about just as the top-level document is; a navigation into a new
// window is always top-level.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitURIRequest* request = webkit_navigation_action_get_request(
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  if (!NavigationRefused(static_cast<TWebKitBrowserPeer*>(data)->Owner(),
                         request ? webkit_uri_request_get_uri(request) : nullptr))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The page's web process is gone (crashed, over its memory limit, or ended through the
// API, as one does with a page that hangs); the view lives on and loads again in a new
// process. WebKit has no browser process that could fail on its own.
void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* peer = static_cast<TWebKitBrowserPeer*>(data);
  peer->PageResponsivenessChanged(true);  // a hung process is gone with it
  TWVBrowser& owner = peer->Owner();
  if (!peer->Created() || !owner.OnProcessFailed) return;
  TWVProcessFailedArgs args;
  args.Kind = TWVProcessFailedKind::RenderProcessExited;
  owner.OnProcessFailed(owner, args);
}

// How often a page that does not answer is reported again (WebKit tells only of the
// change).
constexpr guint kUnresponsiveRepeatMs = 5000;

void RaiseUnresponsive(TWebKitBrowserPeer& peer) {
  TWVBrowser& owner = peer.Owner();
  if (!peer.Created() || !owner.OnProcessFailed) return;
  TWVProcessFailedArgs args;
  args.Kind = TWVProcessFailedKind::RenderProcessUnresponsive;
  owner.OnProcessFailed(owner, args);
}

gboolean RepeatUnresponsive(gpointer data) {
  RaiseUnresponsive(*static_cast<TWebKitBrowserPeer*>(data));
  return G_SOURCE_CONTINUE;
}

void OnResponsiveChanged(GObject* view, GParamSpec*, gpointer data) {
  static_cast<TWebKitBrowserPeer*>(data)->PageResponsivenessChanged(
      webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)) != FALSE);
}

// The page asks for a new window (window.open, a link with a target). The host is
// told; no view is ever given, so no window opens and the page stays as it is.
GtkWidget* OnCreateWebView(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  TWVBrowser& owner = static_cast<TWebKitBrowserPeer*>(data)->Owner();
  if (owner.OnNewWindowRequested) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    TWVNewWindowRequestedArgs args;
    args.Uri = uri ? uri : "";
    owner.OnNewWindowRequested(owner, args);
  }
  return nullptr;
}

gboolean RaiseAfterCreated(gpointer data) {
  auto* peer = static_cast<TWebKitBrowserPeer*>(data);
  peer->MarkCreated();
  KeepFocusOnView(peer->View());
  if (peer->Owner().OnAfterCreated) peer->Owner().OnAfterCreated(peer->Owner());
  return G_SOURCE_REMOVE;
}

void AddUserScript(WebKitUserContentManager* manager, const char* source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

bool TWebKitBrowserPeer::MatchesFilter(const std::string& uri) const {
  for (const std::string& pattern : FFilters)
    if (MatchesUriFilter(pattern, uri)) return true;
  return false;
}

void TWebKitBrowserPeer::HandleSchemeRequest(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !MatchesFilter(uri) || !FOwner.OnWebResourceRequested) {
    FinishWithoutResponse(request);
    return;
  }
  TResourceRequestedArgs args(request);
  FOwner.OnWebResourceRequested(FOwner, FOwner, args);
  if (args.Response())
    FinishWithResponse(request, *args.Response());
  else
    FinishWithoutResponse(request);
}

void TWebKitBrowserPeer::PageResponsivenessChanged(bool responsive) {
  if (responsive) {
    if (FUnresponsiveSource) g_source_remove(FUnresponsiveSource);
    FUnresponsiveSource = 0;
    return;
  }
  if (FUnresponsiveSource) return;
  FUnresponsiveSource = g_timeout_add(kUnresponsiveRepeatMs, RepeatUnresponsive, this);
  RaiseUnresponsive(*this);  // may end the process, and with it these reports
}

// The view starts a new web process for the next load; the end is reported through
// web-process-terminated.
bool TWebKitBrowserPeer::TerminatePageProcess() {
  if (!CoreWebView2()) return false;
  webkit_web_view_terminate_web_process(FView.Get());
  return true;
}

TWebKitBrowserPeer::~TWebKitBrowserPeer() {
  if (FCreatedSource) g_source_remove(FCreatedSource);
  if (FUnresponsiveSource) g_source_remove(FUnresponsiveSource);
  if (FContentManager) g_signal_handlers_disconnect_by_data(FContentManager.Get(), this);
  if (FView) {
    g_signal_handlers_disconnect_by_data(FView.Get(), this);
    if (FEnvironment) FEnvironment->RemoveView(FView.Get());
    gtk_widget_destroy(GTK_WIDGET(FView.Get()));
  }
}

bool TWebKitBrowserPeer::CreateBrowser(void* parentHandle, TWVEnvironment* environment) {
  auto* linuxEnvironment = dynamic_cast<TLinuxEnvironment*>(environment);
  if (FView || !linuxEnvironment || !parentHandle || !GTK_IS_CONTAINER(parentHandle)) return false;
  FEnvironment = linuxEnvironment->shared_from_this();

  FContentManager = TGRef<WebKitUserContentManager>::Take(webkit_user_content_manager_new());
  AddUserScript(FContentManager.Get(), kWebViewShimScript, nullptr);
  AddUserScript(FContentManager.Get(), kRelayScript, kRelayWorldName);
  const std::string signal = std::string("script-message-received::") + kRelayHandlerName;
  g_signal_connect(FContentManager.Get(), signal.c_str(), G_CALLBACK(OnScriptMessage), this);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(FContentManager.Get(), kRelayHandlerName,
                                                                            kRelayWorldName))
    return false;

  FView = TGRef<WebKitWebView>::Share(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                                   FEnvironment->Context(), "user-content-manager",
                                                                   FContentManager.Get(), nullptr)));
  if (!FView) return false;
  LockDownView(FView.Get(), DeveloperToolsBuilt());
  KeepTimersWhenHidden(webkit_web_view_get_settings(FView.Get()));
  LockDownContext(FEnvironment->Context());
  g_signal_connect(FView.Get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(FView.Get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(FView.Get(), "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(FView.Get(), "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(FView.Get(), "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged), this);
  g_signal_connect(FView.Get(), "create", G_CALLBACK(OnCreateWebView), this);
  FEnvironment->AddView(FView.Get(), this);
  gtk_widget_set_hexpand(GTK_WIDGET(FView.Get()), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(FView.Get()), TRUE);
  gtk_container_add(GTK_CONTAINER(parentHandle), GTK_WIDGET(FView.Get()));
  gtk_widget_show(GTK_WIDGET(FView.Get()));
  // The controller is reported later through the main loop, as the runtime does.
  FCreatedSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, RaiseAfterCreated, this, nullptr);
  return true;
}

bool TWebKitBrowserPeer::Navigate(const std::string& url) {
  if (!CoreWebView2()) return false;
  webkit_web_view_load_uri(FView.Get(), url.c_str());
  return true;
}

bool TWebKitBrowserPeer::ExecuteScript(const std::string& script) {
  if (!CoreWebView2()) return false;
  webkit_web_view_evaluate_javascript(FView.Get(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  return true;
}

// A user script at document start in the top frame, in the page's own world. WebKit
// has it in place at once, for every document loaded from now on: done comes at once.
bool TWebKitBrowserPeer::AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) {
  if (!CoreWebView2()) return false;
  AddUserScript(FContentManager.Get(), script.c_str(), nullptr);
  if (done) done(WV_S_OK);
  return true;
}

bool TWebKitBrowserPeer::PostWebMessageAsString(const std::string& text) {
  if (!CoreWebView2()) return false;
  // One buffer of the exact size, wiped once WebKit has taken its copy: a reply may
  // hold the authentication seed or a token.
  static constexpr std::string_view kHead = "window.chrome && window.chrome.webview && window.chrome.webview.__pellokinDeliver(";
  static constexpr std::string_view kTail = ");";
  std::string script;
  script.reserve(kHead.size() + JavaScriptStringLiteralSize(text) + kTail.size());
  script.append(kHead);
  AppendJavaScriptStringLiteral(script, text);
  script.append(kTail);
  const bool posted = ExecuteScript(script);
  SecureZeroContents(script);
  return posted;
}

bool TWebKitBrowserPeer::AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext) {
  if (!CoreWebView2() || pattern.empty()) return false;
  FEnvironment->EnsureSchemeHandler(SchemeOf(pattern));
  FFilters.push_back(pattern);
  return true;
}

}  // namespace Platform
