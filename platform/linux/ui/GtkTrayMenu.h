#pragma once
// The tray icon's menu as a GtkMenu, opened by the X11 tray icon's menu gesture.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/linux/GRef.h"

namespace Ui {
class TTrayIcon;
}

namespace Ui::Gtk {

class TGtkTrayMenu {
 public:
  explicit TGtkTrayMenu(TTrayIcon& icon);
  ~TGtkTrayMenu();
  TGtkTrayMenu(const TGtkTrayMenu&) = delete;
  TGtkTrayMenu& operator=(const TGtkTrayMenu&) = delete;

  // A pick of line i calls TTrayIcon::MenuItemClick(i).
  void SetLines(const std::vector<std::string>& captions);
  // Opens the menu where the pointer is (the click that asked for it); nothing without
  // lines.
  void Popup();

 private:
  static void OnActivate(GtkMenuItem* item, gpointer data);

  TTrayIcon& FIcon;
  Platform::TGRef<GtkWidget> FMenu;
  size_t FLineCount = 0;
};

}  // namespace Ui::Gtk
