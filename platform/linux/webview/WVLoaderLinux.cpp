// The loader on WebKitGTK: the environment is a WebKitWebContext whose website data
// and cache live in UserDataFolder.
#include <gtk/gtk.h>

#include "platform/FileSystem.h"
#include "platform/linux/webview/WebViewLinux.h"

// Starts the web view's environment once and reports readiness through the main loop.
// StartWebView2 checks the display and the data folder, builds the context and stores the
// environment at once, but leaves it to the queued CompleteStart to mark it ready; until then
// Environment gives null. A caller therefore sets the folder before starting, then lets the main
// loop run and asks Initialized. A failure is kept with its message and is not retried.
TWVLoader* GlobalWebView2Loader = nullptr;

namespace {

gboolean CompleteStart(gpointer data) {
  auto* impl = static_cast<TWVLoader::TImpl*>(data);
  // The source ends with this call, so its id is cleared; the destructor would otherwise try to
  // remove a source that is already gone.
  impl->CompletionSource = 0;
  impl->Initialized = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

TWVLoader::TWVLoader() : FImpl(std::make_unique<TImpl>()) {}

TWVLoader::~TWVLoader() {
  // A pending completion holds a raw pointer to the TImpl, so it has to go before FImpl is freed.
  if (FImpl->CompletionSource) g_source_remove(FImpl->CompletionSource);
  if (GlobalWebView2Loader == this) GlobalWebView2Loader = nullptr;
}

const std::string& TWVLoader::UserDataFolder() const { return FImpl->UserDataFolder; }
void TWVLoader::SetUserDataFolder(const std::string& folder) { FImpl->UserDataFolder = folder; }

bool TWVLoader::StartWebView2() {
  TImpl& impl = *FImpl;
  // A repeated call only repeats the outcome: true even while the completion is still queued,
  // false after a failure.
  if (impl.Started) return !impl.InitializationError;
  impl.Started = true;
  auto fail = [&impl](std::string message) {
    impl.InitializationError = true;
    impl.ErrorMessage = std::move(message);
    return false;
  };
  if (!gdk_display_get_default()) return fail("No display is available for the web view.");
  if (!impl.UserDataFolder.empty() && !Platform::CreateDirectories(impl.UserDataFolder))
    return fail("The web view's data folder cannot be created: " + impl.UserDataFolder);

  // Website data and cache both go into the user-data folder, as on Windows.
  const char* folder = impl.UserDataFolder.empty() ? nullptr : impl.UserDataFolder.c_str();
  auto manager = Platform::TGRef<WebKitWebsiteDataManager>::Take(
      webkit_website_data_manager_new("base-data-directory", folder, "base-cache-directory", folder, nullptr));
  auto context = Platform::TGRef<WebKitWebContext>::Take(webkit_web_context_new_with_website_data_manager(manager.Get()));
  if (!context) return fail("The web view's context cannot be created.");
  impl.Environment = std::make_shared<Platform::TLinuxEnvironment>(std::move(context));
  // Completion reaches the caller through the main loop, as the runtime's does.
  impl.CompletionSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, CompleteStart, &impl, nullptr);
  return true;
}

bool TWVLoader::Initialized() const { return FImpl->Initialized; }
bool TWVLoader::InitializationError() const { return FImpl->InitializationError; }
const std::string& TWVLoader::ErrorMessage() const { return FImpl->ErrorMessage; }
TWVEnvironment* TWVLoader::Environment() const { return FImpl->Initialized ? FImpl->Environment.get() : nullptr; }
