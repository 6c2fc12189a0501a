// The tray icon on X11 notification areas (the system-tray protocol), used where no
// panel shows StatusNotifierItems. GtkStatusIcon is the one GTK 3 object for it; GTK
// marks it deprecated, so its warnings are off here. It works on X11 displays only.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/linux/ui/GtkTrayMenu.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
namespace {

class TGtkTrayIconPeer final : public ITrayIconPeer {
 public:
  explicit TGtkTrayIconPeer(TTrayIcon& icon)
      : FIcon(icon),
        FStatusIcon(Platform::TGRef<GtkStatusIcon>::Take(gtk_status_icon_new_from_icon_name(kFallbackIconName))),
        FMenu(icon) {
    if (FStatusIcon.Get() == nullptr) throw EUiError("The tray icon could not be created.");
    gtk_status_icon_set_visible(FStatusIcon.Get(), FALSE);
    g_signal_connect(FStatusIcon.Get(), "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(FStatusIcon.Get(), "size-changed", G_CALLBACK(OnSizeChanged), this);
    g_signal_connect(FStatusIcon.Get(), "popup-menu", G_CALLBACK(OnPopupMenu), this);
  }
  ~TGtkTrayIconPeer() override {
    g_signal_handlers_disconnect_by_data(FStatusIcon.Get(), this);
    gtk_status_icon_set_visible(FStatusIcon.Get(), FALSE);  // leaves the notification area now
  }

  void SetVisible(bool visible) override { gtk_status_icon_set_visible(FStatusIcon.Get(), visible); }
  void SetHint(const std::string& hint) override { gtk_status_icon_set_tooltip_text(FStatusIcon.Get(), hint.c_str()); }
  void SetIcon(const TIcon& icon) override {
    FImages = IconImages(icon);
    if (FImages.empty())
      gtk_status_icon_set_from_icon_name(FStatusIcon.Get(), kFallbackIconName);
    else
      ShowImageFor(gtk_status_icon_get_size(FStatusIcon.Get()));
  }
  bool Embedded() override { return gtk_status_icon_is_embedded(FStatusIcon.Get()); }
  void SetMenu(const std::vector<std::string>& captions) override { FMenu.SetLines(captions); }

 private:
  // The image drawn at the notification area's size rather than one scaled far down.
  // The size is in logical pixels: on a scaled display (GDK_SCALE=2) GTK draws the
  // image at that many device pixels times the scale, so it gets one that large, sharp
  // rather than enlarged.
  void ShowImageFor(int size) {
    GdkScreen* screen = gtk_status_icon_get_screen(FStatusIcon.Get());
    const int scale = screen != nullptr ? gdk_window_get_scale_factor(gdk_screen_get_root_window(screen)) : 1;
    gtk_status_icon_set_from_pixbuf(FStatusIcon.Get(), ImageForSize(FImages, size * std::max(1, scale)));
  }

  static gboolean OnSizeChanged(GtkStatusIcon*, gint size, gpointer data) {
    auto* self = static_cast<TGtkTrayIconPeer*>(data);
    if (self->FImages.empty()) return FALSE;  // the theme's icon: GTK finds its size
    self->ShowImageFor(size);
    return TRUE;
  }

  // A single primary click restores, as the panels of StatusNotifierItems do; so does
  // a double-click (its second press).
  static gboolean OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    if (event->button != 1 || (event->type != GDK_BUTTON_PRESS && event->type != GDK_2BUTTON_PRESS)) return FALSE;
    RunGuarded([](void* icon) { static_cast<TTrayIcon*>(icon)->DblClick(); }, &static_cast<TGtkTrayIconPeer*>(data)->FIcon);
    return TRUE;
  }

  // The secondary click (or the menu key) on the icon.
  static void OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer data) {
    static_cast<TGtkTrayIconPeer*>(data)->FMenu.Popup();
  }

  TTrayIcon& FIcon;
  Platform::TGRef<GtkStatusIcon> FStatusIcon;
  TGtkTrayMenu FMenu;
  // The sizes of the icon it shows; empty for the theme's icon.
  TIconImages FImages;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeXEmbedTrayIconPeer(TTrayIcon& icon) { return std::make_unique<TGtkTrayIconPeer>(icon); }

}  // namespace Ui::Gtk
