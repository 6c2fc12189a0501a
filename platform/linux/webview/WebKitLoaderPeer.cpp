// The loader on WebKitGTK: the environment is a WebKitWebContext whose website data
// and cache live in the user-data folder.
#include <gtk/gtk.h>

#include "platform/FileSystem.h"
#include "platform/linux/webview/WebViewLinux.h"

namespace Platform {

namespace {

class TWebKitLoaderPeer final : public IWVLoaderPeer {
 public:
  ~TWebKitLoaderPeer() override {
    if (FCompletionSource) g_source_remove(FCompletionSource);
  }

  bool Start(const std::string& userDataFolder) override {
    if (FStarted) return !FError;
    FStarted = true;
    if (!gdk_display_get_default()) return Fail("No display is available for the web view.");
    if (!userDataFolder.empty() && !CreateDirectories(userDataFolder))
      return Fail("The web view's data folder cannot be created: " + userDataFolder);

    // Website data and cache both go into the user-data folder, as on Windows.
    const char* folder = userDataFolder.empty() ? nullptr : userDataFolder.c_str();
    auto manager = TGRef<WebKitWebsiteDataManager>::Take(
        webkit_website_data_manager_new("base-data-directory", folder, "base-cache-directory", folder, nullptr));
    auto context = TGRef<WebKitWebContext>::Take(webkit_web_context_new_with_website_data_manager(manager.Get()));
    if (!context) return Fail("The web view's context cannot be created.");
    // The page's process runs in WebKit's sandbox (bubblewrap, seccomp, a D-Bus proxy):
    // a mount namespace of its own that shows it only what a page needs, and no way to
    // gain privileges. Set before the first web process starts.
    webkit_web_context_set_sandbox_enabled(context.Get(), TRUE);
    FEnvironment = std::make_shared<TLinuxEnvironment>(std::move(context));
    // Completion reaches the caller through the main loop, as the runtime's does.
    FCompletionSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &TWebKitLoaderPeer::Complete, this, nullptr);
    return true;
  }

  bool Initialized() override { return FInitialized; }
  bool InitializationError() override { return FError; }
  std::string ErrorMessage() override { return FErrorMessage; }
  TWVEnvironment* Environment() override { return FInitialized ? FEnvironment.get() : nullptr; }

 private:
  bool Fail(std::string message) {
    FError = true;
    FErrorMessage = std::move(message);
    return false;
  }

  static gboolean Complete(gpointer data) {
    auto* peer = static_cast<TWebKitLoaderPeer*>(data);
    peer->FCompletionSource = 0;
    peer->FInitialized = true;
    return G_SOURCE_REMOVE;
  }

  bool FStarted = false;
  bool FInitialized = false;
  bool FError = false;
  std::string FErrorMessage;
  std::shared_ptr<TLinuxEnvironment> FEnvironment;
  guint FCompletionSource = 0;
};

}  // namespace

std::unique_ptr<IWVLoaderPeer> MakeWebKitLoaderPeer() { return std::make_unique<TWebKitLoaderPeer>(); }

}  // namespace Platform
