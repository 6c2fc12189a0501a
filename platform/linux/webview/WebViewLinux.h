#pragma once
// Internals of the WebKitGTK backend shared by its units.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/webview/GRef.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"
#include "platform/webview/WVTypes.h"

// A response as the environment made it; the scheme handler turns it into WebKit's.
class TWVWebResourceResponse {
 public:
  int StatusCode = 0;
  std::string ReasonPhrase;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::vector<uint8_t> Content;  // the response's own copy of the body
};

namespace Platform {

// The browser environment: one WebKitWebContext with its website data in the
// loader's folder, and the custom schemes registered on it.
class TLinuxEnvironment final : public TWVEnvironment, public std::enable_shared_from_this<TLinuxEnvironment> {
 public:
  explicit TLinuxEnvironment(TGRef<WebKitWebContext> context) : FContext(std::move(context)) {}

  TWVResult CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode, const std::string& reasonPhrase,
                                      const std::string& headers, TWVWebResourceResponseRef& response) override;

  WebKitWebContext* Context() const { return FContext.Get(); }

  // Registers a scheme's handler with the context once: secure, CORS-enabled, local.
  void EnsureSchemeHandler(const std::string& scheme);

  void AddView(WebKitWebView* view, TWVBrowser::TImpl* browser) { FViews[view] = browser; }
  void RemoveView(WebKitWebView* view) { FViews.erase(view); }
  TWVBrowser::TImpl* FindBrowser(WebKitWebView* view) const;

 private:
  TGRef<WebKitWebContext> FContext;
  std::set<std::string> FSchemes;
  std::map<WebKitWebView*, TWVBrowser::TImpl*> FViews;
};

}  // namespace Platform

struct TWVLoader::TImpl {
  std::string UserDataFolder;
  bool Started = false;
  bool Initialized = false;
  bool InitializationError = false;
  std::string ErrorMessage;
  std::shared_ptr<Platform::TLinuxEnvironment> Environment;  // made at the start, published when Initialized
  guint CompletionSource = 0;
};

struct TWVBrowser::TImpl {
  explicit TImpl(TWVBrowser& owner) : Owner(owner) {}
  TWVBrowser& Owner;
  std::shared_ptr<Platform::TLinuxEnvironment> Environment;
  Platform::TGRef<WebKitUserContentManager> ContentManager;
  Platform::TGRef<WebKitWebView> View;
  std::vector<std::string> Filters;
  bool Created = false;
  guint CreatedSource = 0;

  bool MatchesFilter(const std::string& uri) const;
  // Answers one request of the view's page for a registered scheme.
  void HandleSchemeRequest(WebKitURISchemeRequest* request);
};
