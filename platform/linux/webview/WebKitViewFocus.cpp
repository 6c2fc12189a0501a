// The keyboard goes to the page: the view takes the focus when the browser is created
// and each time its window is shown again, restored or activated (Alt+Tab, the tray,
// a second start), so that typing reaches the page without a click into it first.
#include "platform/linux/webview/WebKitViewFocus.h"

namespace Platform {

namespace {

void GiveFocus(GtkWidget* view) {
  if (gtk_widget_get_mapped(view) && !gtk_widget_has_focus(view)) gtk_widget_grab_focus(view);
}

gboolean OnWindowFocusIn(GtkWidget*, GdkEventFocus*, gpointer view) {
  GiveFocus(GTK_WIDGET(view));
  return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer view) {
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
    GiveFocus(GTK_WIDGET(view));
  return FALSE;
}

void OnWindowMapped(GtkWidget*, gpointer view) { GiveFocus(GTK_WIDGET(view)); }

}  // namespace

void KeepFocusOnView(WebKitWebView* view) {
  GtkWidget* widget = GTK_WIDGET(view);
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  if (!gtk_widget_is_toplevel(window)) return;
  // Connected for the view's life: the handlers go when the view does.
  g_signal_connect_object(window, "focus-in-event", G_CALLBACK(OnWindowFocusIn), view, G_CONNECT_AFTER);
  g_signal_connect_object(window, "window-state-event", G_CALLBACK(OnWindowState), view, G_CONNECT_AFTER);
  g_signal_connect_object(window, "map", G_CALLBACK(OnWindowMapped), view, G_CONNECT_AFTER);
  gtk_widget_grab_focus(widget);
}

}  // namespace Platform
