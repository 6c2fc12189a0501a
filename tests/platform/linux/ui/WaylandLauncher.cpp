// Another program's window on a Wayland desktop, which also plays a launcher: for each
// line "token" on its standard input it asks the compositor for an activation token and
// prints it on a line of its own (an empty line when it got none). The Wayland tests
// focus it to take the focus away from the program, and hand its tokens to the program
// as a launcher, a later start or a tray's host would.
//   pellokin_wayland_launcher <title>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "platform/linux/ui/GtkWindowActivation.h"

namespace {

gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  if (g_str_has_prefix(line, "token")) {
    const std::string token = Ui::Gtk::RequestActivationToken(gdk_display_get_default());
    std::printf("%s\n", token.c_str());
    std::fflush(stdout);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("pellokin-test-launcher");
  if (!gtk_init_check(&argc, &argv) || argc != 2) {
    std::fputs("usage: pellokin_wayland_launcher <title> (on a display)\n", stderr);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argv[1]);
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), OnInput, nullptr);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
