// The environment's half of serving custom schemes: the handler registered with the
// context, and the conversion of a response into WebKit's.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <strings.h>

#include "platform/linux/webview/WebViewLinux.h"
#include "platform/linux/webview/WebViewText.h"

namespace Platform {

namespace {

// The handler's user data: the environment may go before the context does.
struct TSchemeRoute {
  std::weak_ptr<TLinuxEnvironment> Environment;
};

void FinishUnanswered(WebKitURISchemeRequest* request) {
  TGError error;
  g_set_error_literal(error.Out(), G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The request was not answered.");
  webkit_uri_scheme_request_finish_error(request, *error.Out());
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto environment = static_cast<TSchemeRoute*>(data)->Environment.lock();
  TWebKitBrowserPeer* browser =
      environment ? environment->FindBrowser(webkit_uri_scheme_request_get_web_view(request)) : nullptr;
  if (!browser) {
    FinishUnanswered(request);
    return;
  }
  browser->HandleSchemeRequest(request);
}

}  // namespace

TWVResult TLinuxEnvironment::CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode,
                                                       const std::string& reasonPhrase, const std::string& headers,
                                                       TWVWebResourceResponseRef& response) {
  response.reset();
  if (statusCode < 100 || statusCode > 999) return WV_E_INVALIDARG;
  auto made = std::make_shared<TWVWebResourceResponse>();
  made->StatusCode = statusCode;
  made->ReasonPhrase = reasonPhrase;
  made->Headers = SplitHeaderBlock(headers);
  made->Content = std::move(content);
  response = std::move(made);
  return WV_S_OK;
}

void TLinuxEnvironment::EnsureSchemeHandler(const std::string& scheme) {
  if (scheme.empty() || FSchemes.count(scheme)) return;
  // WebKit serves these itself; only custom schemes get a handler.
  static const char* const builtIn[] = {"http", "https", "file", "data", "about", "blob", "ws", "wss"};
  for (const char* name : builtIn)
    if (scheme == name) return;
  FSchemes.insert(scheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(FContext.Get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // Not registered as local: a local scheme's documents may load file:// URLs (images,
  // scripts, style sheets of the whole machine). The page reaches its origin only.
  webkit_web_context_register_uri_scheme(FContext.Get(), scheme.c_str(), OnSchemeRequest,
                                         new TSchemeRoute{weak_from_this()},
                                         [](gpointer data) { delete static_cast<TSchemeRoute*>(data); });
}

TWebKitBrowserPeer* TLinuxEnvironment::FindBrowser(WebKitWebView* view) const {
  const auto found = FViews.find(view);
  return found == FViews.end() ? nullptr : found->second;
}

void FinishWithResponse(WebKitURISchemeRequest* request, const TWVWebResourceResponse& response) {
  // The stream owns a copy of the body of its own, released when WebKit is done.
  auto* body = new std::vector<uint8_t>(response.Content);
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); }, body);
  auto stream = TGRef<GInputStream>::Take(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  auto answer = TGRef<WebKitURISchemeResponse>::Take(
      webkit_uri_scheme_response_new(stream.Get(), static_cast<gint64>(response.Content.size())));
  webkit_uri_scheme_response_set_status(answer.Get(), static_cast<guint>(response.StatusCode),
                                        response.ReasonPhrase.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.Headers) {
    if (strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(answer.Get(), value.c_str());
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.Get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, answer.Get());
}

void FinishWithoutResponse(WebKitURISchemeRequest* request) { FinishUnanswered(request); }

}  // namespace Platform
