// The page of the real program in a real window on a desktop with a notification area
// (scripts/with-desktop.sh): in the tray its document is hidden, and after a restore
// from the tray it is visible again and takes the keys typed on the keyboard.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <string>

#include "platform/VirtualOrigin.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/linux/ui/TrayTestSupport.h"
#include "tests/e2e/E2EHarness.h"

namespace {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;

using TestSupport::TrayOf;

// The X server's active window, as the window manager says (xdotool reads the root
// window's _NET_ACTIVE_WINDOW).
std::string ActiveWindow() {
  gchar* out = nullptr;
  gint status = 1;
  const gchar* argv[] = {"xdotool", "getactivewindow", nullptr};
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, &out, nullptr, &status, nullptr))
    return {};
  std::string text = out ? out : "";
  g_free(out);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Types the text on the keyboard (XTEST), to whichever window has the focus.
bool Type(const std::string& text) {
  const gchar* argv[] = {"xdotool", "type", "--delay", "60", text.c_str(), nullptr};
  gint status = 1;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         status == 0;
}

// The X window of the X11 tray icon that a notification area took in.
std::string XEmbedIconWindow() {
  std::string id;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_PLUG(item->data) && gtk_plug_get_embedded(GTK_PLUG(item->data)))
      if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data)))
        id = std::to_string(GDK_WINDOW_XID(window));
  g_list_free(windows);
  return id;
}

// A primary click in the middle of the window, through the X server (XTEST).
bool ClickWindow(const std::string& window) {
  const gchar* argv[] = {"xdotool", "mousemove", "--window", window.c_str(), "6", "6", "click", "1", nullptr};
  gint status = 1;
  return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) &&
         status == 0;
}

class PageFocusAndVisibility : public ::testing::Test {
 protected:
  std::string Evaluate(const std::string& expression) { return FWindow.Evaluate(expression); }
  std::string XWindowId() const {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(FWindow.Form().Handle()));
    return window ? std::to_string(GDK_WINDOW_XID(window)) : std::string();
  }
  E2E::TProgramWindow FWindow;
};

TEST_F(PageFocusAndVisibility, TheTrayHidesThePageAndARestoreGivesItTheKeyboard) {
  TMainForm& form = FWindow.Form();
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }))
      << "the desktop's notification area did not take the icon";
  // The entry page, loaded (not the blank document before it).
  const std::string origin(Platform::kVirtualOrigin);
  ASSERT_TRUE(PumpUntil([&] {
    return FWindow.View() && Evaluate("location.href").rfind(origin, 0) == 0 &&
           Evaluate("document.readyState") == "complete";
  }, 60000));
  // A text field of the page that has the page's focus, and a log of what the page
  // learns of its visibility.
  ASSERT_EQ(Evaluate("(function () {"
                     "  const field = document.createElement('input');"
                     "  field.id = 'typed';"
                     "  document.body.appendChild(field);"
                     "  field.focus();"
                     "  window.__visibility = [document.visibilityState];"
                     "  document.addEventListener('visibilitychange',"
                     "                            () => window.__visibility.push(document.visibilityState));"
                     "  return 'ready';"
                     "})()"),
            "ready");
  EXPECT_EQ(Evaluate("document.visibilityState"), "visible");
  const std::string field = "document.getElementById('typed').value";

  // Right after the start (the view came after the window was shown), keys typed on
  // the keyboard reach the page.
  ASSERT_TRUE(PumpUntil([&] { return ActiveWindow() == XWindowId(); }, 20000))
      << "active " << ActiveWindow() << ", the window " << XWindowId();
  ASSERT_TRUE(Type("start"));
  EXPECT_TRUE(PumpUntil([&] { return Evaluate(field) == "start"; }, 20000))
      << "the page's field holds \"" << Evaluate(field) << "\"";
  Evaluate("document.getElementById('typed').value = ''");

  // Into the tray: the page is hidden.
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.visibilityState") == "hidden"; }, 20000))
      << Evaluate("document.visibilityState");

  // Back from the tray by a real click on the icon in trayer (XTEST, with the window
  // manager's focus-stealing rules in force): visible, in front, and the keyboard
  // reaches the page's field without a click into the page.
  const std::string icon = XEmbedIconWindow();
  ASSERT_FALSE(icon.empty()) << "no X11 tray icon";
  ASSERT_TRUE(ClickWindow(icon));
  ASSERT_TRUE(PumpUntil([&] { return form.Visible() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }));
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.visibilityState") == "visible"; }, 20000))
      << Evaluate("document.visibilityState");
  EXPECT_EQ(Evaluate("window.__visibility.join(' ')"), "visible hidden visible");
  ASSERT_TRUE(PumpUntil([&] { return ActiveWindow() == XWindowId(); }, 20000))
      << "active " << ActiveWindow() << ", the window " << XWindowId();
  PumpFor(300);
  ASSERT_TRUE(Type("pellokin"));
  EXPECT_TRUE(PumpUntil([&] { return Evaluate(field) == "pellokin"; }, 20000))
      << "the page's field holds \"" << Evaluate(field) << "\"";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Ui::Application->Initialize();
  return RUN_ALL_TESTS();
}
