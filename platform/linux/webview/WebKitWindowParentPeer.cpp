// The window parent on GTK: a box in the parent's overlay that the browser's view
// fills.
#include <gtk/gtk.h>

#include "platform/linux/ui/GtkControlPeer.h"
#include "platform/linux/webview/WebViewLinux.h"

namespace Platform {

namespace {

class TWebKitWindowParentPeer final : public Ui::Gtk::TGtkControlPeer<IWVWindowParentPeer> {
 public:
  TWebKitWindowParentPeer() : TGtkControlPeer(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), nullptr) {}
  // GTK sizes the view with the box; asking for a new layout is all that is needed.
  void UpdateSize() override { gtk_widget_queue_resize(FWidgets.Outer()); }
};

}  // namespace

std::unique_ptr<IWVWindowParentPeer> MakeWebKitWindowParentPeer() {
  return std::make_unique<TWebKitWindowParentPeer>();
}

}  // namespace Platform

namespace {
class TWebKitBackend final : public IWebViewBackend {
 public:
  std::unique_ptr<IWVLoaderPeer> CreateLoaderPeer(TWVLoader&) override { return Platform::MakeWebKitLoaderPeer(); }
  std::unique_ptr<IWVBrowserPeer> CreateBrowserPeer(TWVBrowser& browser) override {
    return std::make_unique<Platform::TWebKitBrowserPeer>(browser);
  }
  std::unique_ptr<IWVWindowParentPeer> CreateWindowParentPeer(TWVWindowParent&) override {
    return Platform::MakeWebKitWindowParentPeer();
  }
};
}  // namespace

std::unique_ptr<IWebViewBackend> CreatePlatformWebViewBackend() { return std::make_unique<TWebKitBackend>(); }
