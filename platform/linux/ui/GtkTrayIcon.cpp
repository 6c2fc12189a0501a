// The tray icon on X11 notification areas (the system-tray protocol), used where no
// panel shows StatusNotifierItems. GtkStatusIcon is the one GTK 3 object for it; GTK
// marks it deprecated, so its warnings are off here.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
namespace {

// Shown when the program gives the icon no image of its own.
constexpr const char* kDefaultIconName = "application-x-executable";

class TGtkTrayIconPeer final : public ITrayIconPeer {
 public:
  explicit TGtkTrayIconPeer(TTrayIcon& icon)
      : FIcon(icon), FStatusIcon(Platform::TGRef<GtkStatusIcon>::Take(gtk_status_icon_new_from_icon_name(kDefaultIconName))) {
    if (FStatusIcon.Get() == nullptr) throw EUiError("The tray icon could not be created.");
    gtk_status_icon_set_visible(FStatusIcon.Get(), FALSE);
    g_signal_connect(FStatusIcon.Get(), "button-press-event", G_CALLBACK(OnButtonPress), this);
  }
  ~TGtkTrayIconPeer() override {
    g_signal_handlers_disconnect_by_data(FStatusIcon.Get(), this);
    gtk_status_icon_set_visible(FStatusIcon.Get(), FALSE);  // leaves the notification area now
  }

  void SetVisible(bool visible) override { gtk_status_icon_set_visible(FStatusIcon.Get(), visible); }
  void SetHint(const std::string& hint) override { gtk_status_icon_set_tooltip_text(FStatusIcon.Get(), hint.c_str()); }
  void SetIcon(const TIcon& icon) override {
    // On Linux an icon handle is a GdkPixbuf.
    if (icon.Handle != 0 && icon.Handle != -1)
      gtk_status_icon_set_from_pixbuf(FStatusIcon.Get(), reinterpret_cast<GdkPixbuf*>(icon.Handle));
    else
      gtk_status_icon_set_from_icon_name(FStatusIcon.Get(), kDefaultIconName);
  }
  bool Embedded() override { return gtk_status_icon_is_embedded(FStatusIcon.Get()); }

 private:
  static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    if (event->type != GDK_2BUTTON_PRESS || event->button != 1) return FALSE;
    RunGuarded([](void* icon) { static_cast<TTrayIcon*>(icon)->DblClick(); }, &static_cast<TGtkTrayIconPeer*>(data)->FIcon);
    return TRUE;
  }

  TTrayIcon& FIcon;
  Platform::TGRef<GtkStatusIcon> FStatusIcon;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon) {
  if (auto item = MakeStatusNotifierItemPeer(icon)) return item;
  return std::make_unique<TGtkTrayIconPeer>(icon);
}

}  // namespace Ui::Gtk
