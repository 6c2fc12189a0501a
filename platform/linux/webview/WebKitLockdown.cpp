// The lock-down of the WebKitGTK view and its context (WebKitLockdown.h).
#include "platform/linux/webview/WebKitLockdown.h"

#include <gdk/gdkkeysyms.h>

#include <string>

#include "platform/DebugOutput.h"

namespace Platform {

namespace {

// Narrows what a page can do in its view by connecting static handlers to WebKit's signals.
// LockDownView works on one view: it fixes the settings and zoom, then has permission requests
// denied and unshowable responses ignored. LockDownContext works on the context that views share
// and cancels downloads there. The handlers keep no state and get no user data, so nothing has to
// be disconnected before a peer goes. Refusals are written to the debug output with the URI
// concerned.
const char* PermissionKindName(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return "display-capture";
    // Video is tested before audio, so a request for camera and microphone together is logged as
    // "camera".
    if (webkit_user_media_permission_is_for_video_device(media)) return "camera";
    if (webkit_user_media_permission_is_for_audio_device(media)) return "microphone";
    return "user-media";
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return "location";
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return "notifications";
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return "clipboard-read";
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return "pointer-lock";
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return "device-info";
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return "media-key-system";
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return "website-data-access";
  if (WEBKIT_IS_INSTALL_MISSING_MEDIA_PLUGINS_PERMISSION_REQUEST(request)) return "media-plugins";
  // A kind not tested above is still named in the log, by its GObject class name.
  return G_OBJECT_TYPE_NAME(request);
}

std::string UriOf(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

// Denied at once: no prompt, and nothing remembered.
gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const std::string kind = PermissionKindName(request);
  webkit_permission_request_deny(request);
  OutputDebugLine("[WEBVIEW] 已拒绝权限请求：" + kind + " " + UriOf(view));
  return TRUE;
}

gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // the page's own contextmenu handlers have run; the engine's menu never shows
}

// A response the view cannot show would become a download: it is ignored instead, so
// nothing is fetched on.
gboolean OnDecideResponse(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE passes navigation and new-window decisions on to the browser peer's own decide-policy
  // handler; TRUE here would end the emission before the host is asked.
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  webkit_policy_decision_ignore(decision);
  OutputDebugLine(std::string("[WEBVIEW] 已取消下载：") + (uri ? uri : ""));
  return TRUE;
}

void HoldZoom(GObject* view, GParamSpec*, gpointer) {
  // Setting the zoom raises notify::zoom-level again, and this test ends the recursion: 1.2 is set
  // to 1.0, the nested call finds 1.0 and does nothing.
  if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view)) != 1.0)
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), 1.0);
}

// Developer builds: the inspector on the keys that open it elsewhere.
gboolean OpenInspectorOnKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // The mask drops lock keys such as Num Lock, which would otherwise make the exact comparisons
  // below fail.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool ctrlShiftI = modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) &&
                          (event->keyval == GDK_KEY_I || event->keyval == GDK_KEY_i);
  // F12 counts only without modifiers: Shift+F12 goes on to the page.
  if (!ctrlShiftI && !(modifiers == 0 && event->keyval == GDK_KEY_F12)) return FALSE;
  webkit_web_inspector_show(webkit_web_view_get_inspector(WEBKIT_WEB_VIEW(widget)));
  return TRUE;
}

// Connected to the context, so it also catches downloads that did not begin as a response
// OnDecideResponse ignored.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Cancelled before a destination is decided: no file, not even a partial one.
  webkit_download_cancel(download);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  OutputDebugLine(std::string("[WEBVIEW] 已取消下载：") + (uri ? uri : ""));
}

}  // namespace

void LockDownView(WebKitWebView* view, bool developerTools) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, developerTools ? TRUE : FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  webkit_web_view_set_zoom_level(view, 1.0);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(HoldZoom), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecideResponse), nullptr);
  // The inspector needs the developer extras enabled above, so both follow the same flag. The
  // context menu stays in developer builds only.
  if (developerTools)
    g_signal_connect(view, "key-press-event", G_CALLBACK(OpenInspectorOnKey), nullptr);
  else
    g_signal_connect(view, "context-menu", G_CALLBACK(SuppressContextMenu), nullptr);
}

void LockDownContext(WebKitWebContext* context) {
  static const char* const kMark = "pellokin-downloads-refused";
  // CreateBrowser calls this for each browser, and browsers of one environment share its context.
  // The mark lives on the context itself, so a second call connects no second handler, which would
  // cancel and log each download twice.
  if (g_object_get_data(G_OBJECT(context), kMark)) return;
  g_object_set_data(G_OBJECT(context), kMark, GINT_TO_POINTER(1));
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace Platform
