#include "platform/linux/ui/DbusTrayMenu.h"

#include <libdbusmenu-glib/menuitem.h>

#include <utility>

#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
TDbusTrayMenu::TDbusTrayMenu(TTrayIcon& icon, const char* path)
    : FIcon(icon), FServer(Platform::TGRef<DbusmenuServer>::Take(dbusmenu_server_new(path))) {
  SetLines({});
}

// The lines may outlive the menu in the server's hands: they call it no more.
TDbusTrayMenu::~TDbusTrayMenu() { DisconnectLines(); }

void TDbusTrayMenu::DisconnectLines() {
  if (!FRoot) return;
  for (GList* child = dbusmenu_menuitem_get_children(FRoot.Get()); child != nullptr; child = child->next)
    g_signal_handlers_disconnect_by_data(child->data, this);
}

void TDbusTrayMenu::SetLines(const std::vector<std::string>& captions) {
  DisconnectLines();
  // A new root each time: the server tells the panel that the layout changed.
  auto root = Platform::TGRef<DbusmenuMenuitem>::Take(dbusmenu_menuitem_new());
  for (size_t i = 0; i < captions.size(); ++i) {
    auto item = Platform::TGRef<DbusmenuMenuitem>::Take(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(item.Get(), DBUSMENU_MENUITEM_PROP_LABEL, captions[i].c_str());
    TagTrayMenuLine(G_OBJECT(item.Get()), i);
    g_signal_connect(item.Get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(OnActivated), this);
    dbusmenu_menuitem_child_append(root.Get(), item.Get());  // the parent keeps its own reference
  }
  dbusmenu_server_set_root(FServer.Get(), root.Get());
  FRoot = std::move(root);
}

void TDbusTrayMenu::OnActivated(DbusmenuMenuitem* item, guint, gpointer data) {
  ClickTrayMenuLine(static_cast<TDbusTrayMenu*>(data)->FIcon, G_OBJECT(item));
}

}  // namespace Ui::Gtk
