// The tray icon that follows the desktop: a panel that shows StatusNotifierItems may
// start after the program (at login), stop or come back at any time. While one is
// there the icon is a StatusNotifierItem; otherwise it falls back to the X11 tray icon,
// which exists only on X11 displays (on Wayland there is then no icon at all).
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
namespace {

bool OnX11Display() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

class TGtkTrayFollower final : public ITrayIconPeer {
 public:
  explicit TGtkTrayFollower(TTrayIcon& icon) : FIcon(icon) {
    FItem = MakeStatusNotifierItemPeer(icon, [this](bool hostThere) { UseXEmbed(!hostThere); });
    if (!FItem) UseXEmbed(true);  // no session bus: no panel of that kind either
  }

  void SetVisible(bool visible) override {
    FVisible = visible;
    if (FItem) FItem->SetVisible(visible);
    if (FXEmbed) FXEmbed->SetVisible(visible);
  }
  void SetHint(const std::string& hint) override {
    FHint = hint;
    if (FItem) FItem->SetHint(hint);
    if (FXEmbed) FXEmbed->SetHint(hint);
  }
  void SetIcon(const TIcon& icon) override {
    FImage = icon;
    if (FItem) FItem->SetIcon(icon);
    if (FXEmbed) FXEmbed->SetIcon(icon);
  }
  void SetMenu(const std::vector<std::string>& captions) override {
    FMenu = captions;
    if (FItem) FItem->SetMenu(captions);
    if (FXEmbed) FXEmbed->SetMenu(captions);
  }
  // The icon in use: the one a panel shows now.
  bool Embedded() override { return (FItem && FItem->Embedded()) || (FXEmbed && FXEmbed->Embedded()); }

 private:
  // Called from the bus's callbacks, never from within the X11 icon's own.
  void UseXEmbed(bool use) {
    if (!use) {
      FXEmbed.reset();  // one icon only, on the panel that shows items
      return;
    }
    if (FXEmbed || !OnX11Display()) return;
    try {
      auto peer = MakeXEmbedTrayIconPeer(FIcon);
      peer->SetHint(FHint);
      peer->SetIcon(FImage);
      peer->SetMenu(FMenu);
      peer->SetVisible(FVisible);
      FXEmbed = std::move(peer);
    } catch (const std::exception& error) {
      // The window stays as it is; minimise then minimises as usual.
      Platform::OutputDebugLine(std::string("The X11 tray icon could not be made: ") + error.what());
    }
  }

  TTrayIcon& FIcon;
  std::unique_ptr<ITrayIconPeer> FItem;
  std::unique_ptr<ITrayIconPeer> FXEmbed;
  bool FVisible = false;
  std::string FHint;
  TIcon FImage;
  std::vector<std::string> FMenu;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon) { return std::make_unique<TGtkTrayFollower>(icon); }

}  // namespace Ui::Gtk
