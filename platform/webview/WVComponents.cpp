// The portable halves of the web view components: state the host reads back, and
// the calls handed to the backend's peers.
#include "platform/webview/WVBackend.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"
#include "platform/webview/WVWindowParent.h"

TWVLoader* GlobalWebView2Loader = nullptr;

namespace {
// The holder is made at the first call, so it also works for callers that run during static
// initialisation. Returning a reference lets both functions below change the same pointer.
std::unique_ptr<IWebViewBackend>& InstalledBackend() {
  static std::unique_ptr<IWebViewBackend> backend;
  return backend;
}
}  // namespace

IWebViewBackend& WebViewBackend() {
  auto& backend = InstalledBackend();
  // Runs again after SetWebViewBackend(nullptr) has emptied the holder.
  if (!backend) backend = CreatePlatformWebViewBackend();
  return *backend;
}

// The previous backend is destroyed here, so a reference taken earlier from WebViewBackend must
// not be used afterwards. Existing components keep the peers they got in their constructors.
void SetWebViewBackend(std::unique_ptr<IWebViewBackend> backend) { InstalledBackend() = std::move(backend); }

// ---- TWVLoader

TWVLoader::TWVLoader(Ui::TComponent* AOwner) : Ui::TComponent(AOwner), FPeer(WebViewBackend().CreateLoaderPeer(*this)) {}

TWVLoader::~TWVLoader() {
  // Destroying a loader that is not the default one leaves the reference alone.
  if (GlobalWebView2Loader == this) GlobalWebView2Loader = nullptr;
}

// The folder is read at this call; a later SetUserDataFolder does not change the argument already
// passed.
bool TWVLoader::StartWebView2() { return FPeer->Start(FUserDataFolder); }
bool TWVLoader::Initialized() const { return FPeer->Initialized(); }
bool TWVLoader::InitializationError() const { return FPeer->InitializationError(); }
std::string TWVLoader::ErrorMessage() const { return FPeer->ErrorMessage(); }
TWVResult TWVLoader::ErrorCode() const { return FPeer->ErrorCode(); }
bool TWVLoader::BrowserProcessExited() const { return FPeer->BrowserProcessExited(); }
TWVEnvironment* TWVLoader::Environment() const { return FPeer->Environment(); }

// ---- TWVWindowParent

TWVWindowParent::TWVWindowParent(Ui::TComponent* AOwner) : Ui::TWinControl(AOwner) {
  auto peer = WebViewBackend().CreateWindowParentPeer(*this);
  // Taken before the move empties peer. It owns nothing and keeps the derived type, because
  // UpdateSize is not part of IControlPeer.
  FWindowParentPeer = peer.get();
  AttachPeer(std::move(peer));
}

void TWVWindowParent::UpdateSize() { FWindowParentPeer->UpdateSize(); }

// ---- TWVBrowser

TWVBrowser::TWVBrowser(Ui::TComponent* AOwner)
    : Ui::TComponent(AOwner), FPeer(WebViewBackend().CreateBrowserPeer(*this)) {}

// Defined here because deleting the peer needs the complete IWVBrowserPeer, which WVBrowser.h only
// declares.
TWVBrowser::~TWVBrowser() = default;

bool TWVBrowser::CreateBrowser(void* parentHandle, TWVEnvironment* environment) {
  return FPeer->CreateBrowser(parentHandle, environment);
}
bool TWVBrowser::CoreWebView2() const { return FPeer->CoreWebView2(); }
bool TWVBrowser::Navigate(const std::string& url) { return FPeer->Navigate(url); }
bool TWVBrowser::ExecuteScript(const std::string& script) { return FPeer->ExecuteScript(script); }
bool TWVBrowser::AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) {
  return FPeer->AddScriptToExecuteOnDocumentCreated(script, std::move(done));
}
bool TWVBrowser::PostWebMessageAsString(const std::string& text) { return FPeer->PostWebMessageAsString(text); }
bool TWVBrowser::AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext context) {
  return FPeer->AddWebResourceRequestedFilter(pattern, context);
}
// A peer without an override answers false, the default in IWVBrowserPeer.
bool TWVBrowser::TerminatePageProcess() { return FPeer->TerminatePageProcess(); }
