#pragma once
// The tray icon's menu exported over com.canonical.dbusmenu, where a panel that shows
// StatusNotifierItems reads and opens it (the item's Menu property names its path).

#include <libdbusmenu-glib/server.h>

#include <string>
#include <vector>

#include "platform/linux/GRef.h"

namespace Ui {
class TTrayIcon;
}

namespace Ui::Gtk {

class TDbusTrayMenu {
 public:
  // Exports the menu at path on the session bus.
  TDbusTrayMenu(TTrayIcon& icon, const char* path);
  ~TDbusTrayMenu();
  TDbusTrayMenu(const TDbusTrayMenu&) = delete;
  TDbusTrayMenu& operator=(const TDbusTrayMenu&) = delete;

  // A panel's "clicked" event on line i calls TTrayIcon::MenuItemClick(i).
  void SetLines(const std::vector<std::string>& captions);

 private:
  static void OnActivated(DbusmenuMenuitem* item, guint timestamp, gpointer data);
  void DisconnectLines();

  TTrayIcon& FIcon;
  Platform::TGRef<DbusmenuServer> FServer;
  Platform::TGRef<DbusmenuMenuitem> FRoot;
};

}  // namespace Ui::Gtk
