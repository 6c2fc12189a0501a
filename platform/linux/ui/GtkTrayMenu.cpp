/*
 * Fills a GtkMenu from a list of captions and turns a picked line into a click on the tray icon.
 * SetLines stores each line's index on its menu item; OnActivate passes the item to
 * ClickTrayMenuLine, which reads the index back.
 */
#include "platform/linux/ui/GtkTrayMenu.h"

#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
TGtkTrayMenu::TGtkTrayMenu(TTrayIcon& icon) : FIcon(icon), FMenu(Platform::TGRef<GtkWidget>::Share(gtk_menu_new())) {}

TGtkTrayMenu::~TGtkTrayMenu() { gtk_widget_destroy(FMenu.Get()); }

void TGtkTrayMenu::SetLines(const std::vector<std::string>& captions) {
  // The list is a copy of the container's own, so destroying children during the walk does not
  // disturb it; only the list nodes are freed here.
  GList* old = gtk_container_get_children(GTK_CONTAINER(FMenu.Get()));
  for (GList* child = old; child != nullptr; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(old);
  for (size_t i = 0; i < captions.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(captions[i].c_str());
    TagTrayMenuLine(G_OBJECT(item), i);
    g_signal_connect(item, "activate", G_CALLBACK(OnActivate), this);
    gtk_widget_show(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(FMenu.Get()), item);
  }
  FLineCount = captions.size();
}

void TGtkTrayMenu::Popup() {
  if (FLineCount == 0) return;
  gtk_menu_popup_at_pointer(GTK_MENU(FMenu.Get()), nullptr);
}

void TGtkTrayMenu::OnActivate(GtkMenuItem* item, gpointer data) {
  ClickTrayMenuLine(static_cast<TGtkTrayMenu*>(data)->FIcon, G_OBJECT(item));
}

}  // namespace Ui::Gtk
