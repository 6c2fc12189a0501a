#pragma once
// Internals of the WebKitGTK backend shared by its units.

#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/GRef.h"
#include "platform/webview/WVBackend.h"
#include "platform/webview/WVBrowser.h"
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

class TWebKitBrowserPeer;

// The browser environment: one WebKitWebContext with its website data in the
// loader's folder, and the custom schemes registered on it.
class TLinuxEnvironment final : public TWVEnvironment, public std::enable_shared_from_this<TLinuxEnvironment> {
 public:
  explicit TLinuxEnvironment(TGRef<WebKitWebContext> context) : FContext(std::move(context)) {}

  TWVResult CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode, const std::string& reasonPhrase,
                                      const std::string& headers, TWVWebResourceResponseRef& response) override;

  WebKitWebContext* Context() const { return FContext.Get(); }

  // Registers a scheme's handler with the context once: secure and CORS-enabled.
  void EnsureSchemeHandler(const std::string& scheme);

  void AddView(WebKitWebView* view, TWebKitBrowserPeer* browser) { FViews[view] = browser; }
  void RemoveView(WebKitWebView* view) { FViews.erase(view); }
  TWebKitBrowserPeer* FindBrowser(WebKitWebView* view) const;

 private:
  TGRef<WebKitWebContext> FContext;
  std::set<std::string> FSchemes;
  std::map<WebKitWebView*, TWebKitBrowserPeer*> FViews;
};

// Finishes a scheme request with a response, or as unanswered.
void FinishWithResponse(WebKitURISchemeRequest* request, const TWVWebResourceResponse& response);
void FinishWithoutResponse(WebKitURISchemeRequest* request);

class TWebKitBrowserPeer final : public IWVBrowserPeer {
 public:
  explicit TWebKitBrowserPeer(TWVBrowser& owner) : FOwner(owner) {}
  ~TWebKitBrowserPeer() override;

  bool CreateBrowser(void* parentHandle, TWVEnvironment* environment) override;
  bool CoreWebView2() override { return FCreated && FView; }
  bool Navigate(const std::string& url) override;
  bool ExecuteScript(const std::string& script) override;
  bool AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) override;
  bool PostWebMessageAsString(const std::string& text) override;
  bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext context) override;
  bool TerminatePageProcess() override;

  // Answers one request of the view's page for a registered scheme.
  void HandleSchemeRequest(WebKitURISchemeRequest* request);

  TWVBrowser& Owner() const { return FOwner; }
  // A top-level load the host refused; its failure must not show an error page.
  void NoteRefusedLoad(std::string uri) { FRefusedLoads.push_back(std::move(uri)); }
  bool TakeRefusedLoad(const std::string& uri) {
    const auto found = std::find(FRefusedLoads.begin(), FRefusedLoads.end(), uri);
    if (found == FRefusedLoads.end()) return false;
    FRefusedLoads.erase(found);
    return true;
  }
  // While the page does not answer, it is reported again every few seconds, as the
  // WebView2 runtime does; the reports stop once it answers again.
  void PageResponsivenessChanged(bool responsive);
  bool Created() const { return FCreated; }
  WebKitWebView* View() const { return FView.Get(); }
  void MarkCreated() {
    FCreatedSource = 0;
    FCreated = true;
  }

 private:
  bool MatchesFilter(const std::string& uri) const;

  TWVBrowser& FOwner;
  std::shared_ptr<TLinuxEnvironment> FEnvironment;
  TGRef<WebKitUserContentManager> FContentManager;
  TGRef<WebKitWebView> FView;
  std::vector<std::string> FFilters;
  std::vector<std::string> FRefusedLoads;
  bool FCreated = false;
  guint FCreatedSource = 0;
  guint FUnresponsiveSource = 0;
};

std::unique_ptr<IWVLoaderPeer> MakeWebKitLoaderPeer();
std::unique_ptr<IWVWindowParentPeer> MakeWebKitWindowParentPeer();

}  // namespace Platform
