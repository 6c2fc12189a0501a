// GTK's inspector keys in a real window (needs a display; ctest runs it on a private
// one). The user's GSettings turn the keybinding on; Ctrl+Shift+D and Ctrl+Shift+I go
// through the X server (xdotool), followed by a plain key that the window notes: once
// that key has arrived the two before it have been handled, and the inspector, had they
// opened it, would be there. Built twice: the shipped setting opens nothing, the build
// with developer tools opens GTK's inspector, which shows that the keys reach it.
#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "platform/DeveloperTools.h"
#include "platform/ui/UiBackend.h"

namespace {

bool InspectorOpen() {
  bool open = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (std::string(G_OBJECT_TYPE_NAME(item->data)) == "GtkInspectorWindow" && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      open = true;
  g_list_free(windows);
  return open;
}

gboolean NoteKey(GtkWidget*, GdkEventKey* event, gpointer seen) {
  if (event->keyval == GDK_KEY_x) *static_cast<bool*>(seen) = true;
  return FALSE;
}

bool PumpUntil(const bool& condition, int seconds) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds) * G_USEC_PER_SEC;
  while (!condition && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(10000);
  return condition;
}

TEST(GtkInspectorKeys, OpenTheInspectorOnlyInABuildWithDeveloperTools) {
  auto backend = Ui::CreatePlatformUiBackend();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  bool seen = false;
  g_signal_connect(window, "key-press-event", G_CALLBACK(NoteKey), &seen);
  gtk_widget_show_all(window);
  bool mapped = false;
  g_signal_connect_swapped(window, "map-event", G_CALLBACK(+[](bool* flag) { *flag = true; }), &mapped);
  ASSERT_TRUE(PumpUntil(mapped, 30)) << "the window was not mapped";
  const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
  for (const char* keys : {"ctrl+shift+d", "ctrl+shift+i"}) {
    seen = false;
    const std::string command = "xdotool windowactivate --sync " + std::to_string(xid) + " key " + keys + " x";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(PumpUntil(seen, 30)) << "the window never got the keys " << keys;
    EXPECT_EQ(InspectorOpen(), Platform::DeveloperToolsBuilt()) << keys;
    // Closed again for the next keys (Ctrl+Shift+D toggles it).
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
      if (std::string(G_OBJECT_TYPE_NAME(item->data)) == "GtkInspectorWindow") gtk_widget_hide(GTK_WIDGET(item->data));
    g_list_free(windows);
  }
  gtk_widget_destroy(window);
}

}  // namespace

int main(int argc, char** argv) {
  // The user's settings, read by GTK as the keys arrive: the keybinding on, without
  // GTK's warning dialog.
  char folder[] = "/tmp/pellokin-inspector-keys-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string settings = std::string(folder) + "/glib-2.0/settings";
  g_mkdir_with_parents(settings.c_str(), 0700);
  g_file_set_contents((settings + "/keyfile").c_str(),
                      "[org/gtk/settings/debug]\nenable-inspector-keybinding=true\ninspector-warning=false\n", -1, nullptr);
  setenv("XDG_CONFIG_HOME", folder, 1);
  setenv("GSETTINGS_BACKEND", "keyfile", 1);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const std::string remove = std::string("rm -rf '") + folder + "'";
  return std::system(remove.c_str()) == 0 ? result : 1;
}
