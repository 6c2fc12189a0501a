// The WebView2 backend of the web view components.
#include "platform/windows/webview/WebViewWindows.h"

namespace {
// A stateless factory for the web view components: each method calls the matching Make function in
// Platform and hands the new peer to the caller as its sole owner. The window parent's peer is
// made without its component.
class TWebView2Backend final : public IWebViewBackend {
 public:
  std::unique_ptr<IWVLoaderPeer> CreateLoaderPeer(TWVLoader& loader) override {
    return Platform::MakeWebView2LoaderPeer(loader);
  }
  std::unique_ptr<IWVBrowserPeer> CreateBrowserPeer(TWVBrowser& browser) override {
    return Platform::MakeWebView2BrowserPeer(browser);
  }
  std::unique_ptr<IWVWindowParentPeer> CreateWindowParentPeer(TWVWindowParent&) override {
    return Platform::MakeWebView2WindowParentPeer();
  }
};
}  // namespace

std::unique_ptr<IWebViewBackend> CreatePlatformWebViewBackend() { return std::make_unique<TWebView2Backend>(); }
