#pragma once
// What the tray tests look for: the window's tray icon, and the X11 tray icon's window
// taken in by a notification area.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "platform/ui/Classes.h"
#include "platform/ui/TrayIcon.h"

namespace TestSupport {

inline Ui::TTrayIcon* TrayOf(Ui::TComponent& owner) {
  for (size_t i = 0; i < owner.ComponentCount(); ++i)
    if (auto* tray = dynamic_cast<Ui::TTrayIcon*>(owner.Components(i))) return tray;
  return nullptr;
}

inline bool XEmbedIconShown() {
  bool shown = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_PLUG(item->data) && gtk_plug_get_embedded(GTK_PLUG(item->data))) shown = true;
  g_list_free(windows);
  return shown;
}

}  // namespace TestSupport
