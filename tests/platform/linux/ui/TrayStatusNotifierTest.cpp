// The tray icon as a StatusNotifierItem, with a stand-in watcher on a private session
// bus, and its fallback to the X11 tray icon. Runs on a private X display with a
// window manager and a notification area (scripts/with-desktop.sh).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/UMainForm.h"
#include "platform/linux/GRef.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/linux/ui/TrayTestSupport.h"
#include "tests/platform/linux/PrivateBusMain.h"
#include "tests/platform/linux/ui/ApplicationIconCheck.h"
#include "tests/platform/linux/ui/StandInWatcher.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;

TestSupport::TPrivateBus* gBus = nullptr;

using Platform::TGVariant;

bool HasTrace(const TestSupport::TDebugCapture& capture, const std::string& message) {
  for (const std::string& line : capture.Lines())
    if (line.size() > 26 && line.substr(26) == message) return true;
  return false;
}

// One image of an IconPixmap: width, height and ARGB bytes.
struct TPixmap {
  int Width = 0;
  int Height = 0;
  std::vector<int> Argb;
};

TPixmap PixmapAt(GVariant* pixmaps, size_t index) {
  TGVariant pixmap(g_variant_get_child_value(pixmaps, index));
  gint32 width = 0;
  gint32 height = 0;
  GVariant* bytes = nullptr;
  g_variant_get(pixmap.get(), "(ii@ay)", &width, &height, &bytes);
  const TGVariant data(bytes);
  gsize size = 0;
  const auto* argb = static_cast<const guchar*>(g_variant_get_fixed_array(data.get(), &size, 1));
  TPixmap result{width, height, std::vector<int>(argb, argb + size)};
  if (result.Argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) result.Width = result.Height = 0;
  return result;
}

using TestSupport::TrayOf;
using TestSupport::XEmbedIconShown;

// The X11 tray icon's window, once a notification area took it in.
GtkWidget* XEmbedIcon() {
  GtkWidget* icon = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_PLUG(item->data) && gtk_plug_get_embedded(GTK_PLUG(item->data))) icon = GTK_WIDGET(item->data);
  g_list_free(windows);
  return icon;
}

// A menu on the screen, as the popup window that holds it.
GtkMenu* OpenMenu() {
  GtkMenu* menu = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* child = GTK_IS_WINDOW(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) menu = GTK_MENU(child);
  }
  g_list_free(windows);
  return menu;
}

std::vector<std::string> MenuLabels(GtkMenu* menu) {
  std::vector<std::string> labels;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* item = items; item != nullptr; item = item->next)
    labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)));
  g_list_free(items);
  return labels;
}

// A click of a mouse button in the middle of the X11 tray icon, through the X server
// (xdotool moves the real pointer and presses the button).
void ClickXEmbedIcon(int button) {
  GtkWidget* icon = XEmbedIcon();
  ASSERT_NE(icon, nullptr);
  GdkWindow* window = gtk_widget_get_window(icon);
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  x += gdk_window_get_width(window) / 2;
  y += gdk_window_get_height(window) / 2;
  const std::string command = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click " +
                              std::to_string(button);
  gint status = -1;
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr)) << command;
  ASSERT_EQ(status, 0) << command;
}

class StatusNotifierTray : public ::testing::Test {
 protected:
  StatusNotifierTray()
      : FBus(Platform::TGRef<GDBusConnection>::Take(TestSupport::ConnectToBus(gBus->Address()))) {}
  ~StatusNotifierTray() override { g_dbus_connection_close_sync(FBus.Get(), nullptr, nullptr); }

  // Calls the item as a panel does. The item answers on this thread's loop, so the
  // call is made without blocking it.
  TGVariant CallItem(const std::string& service, const char* interface, const char* method, GVariant* parameters) {
    return Call(service, "/StatusNotifierItem", interface, method, parameters);
  }

  TGVariant Call(const std::string& service, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    struct TCall {
      bool Done = false;
      GVariant* Reply = nullptr;
    } call;
    g_dbus_connection_call(
        FBus.Get(), service.c_str(), path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 20000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<TCall*>(data);
          out->Reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          out->Done = true;
        },
        &call);
    EXPECT_TRUE(PumpUntil([&] { return call.Done; }));
    return TGVariant(call.Reply);
  }

  TGVariant ItemProperty(const std::string& service, const char* name) {
    TGVariant reply = CallItem(service, "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!reply) return nullptr;
    TGVariant boxed(g_variant_get_child_value(reply.get(), 0));
    return TGVariant(g_variant_get_variant(boxed.get()));
  }

  std::string StringProperty(const std::string& service, const char* name) {
    const TGVariant value = ItemProperty(service, name);
    return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ? g_variant_get_string(value.get(), nullptr)
                                                                              : "<none>";
  }

  bool NameHasOwner(const std::string& name) {
    TGVariant reply(g_dbus_connection_call_sync(FBus.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned != FALSE;
  }

  Platform::TGRef<GDBusConnection> FBus;
};

TEST_F(StatusNotifierTray, TheIconIsRegisteredAndActivateRestoresTheHiddenWindow) {
  TestSupport::TStandInWatcher watcher(gBus->Address(), true);
  ASSERT_TRUE(watcher.Started());
  TestSupport::TDebugCapture capture;
  TMainForm form(nullptr);
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }));
  ASSERT_EQ(watcher.Registrations().size(), 1u);
  const std::string service = watcher.Registrations()[0];
  EXPECT_EQ(service.rfind("org.kde.StatusNotifierItem-", 0), 0u) << service;

  // What a panel reads from the item.
  EXPECT_EQ(StringProperty(service, "Title"), form.Caption());
  EXPECT_EQ(StringProperty(service, "Status"), "Active");
  EXPECT_EQ(StringProperty(service, "Category"), "ApplicationStatus");
  // The program's own image at every embedded size, not the theme's icon.
  EXPECT_EQ(StringProperty(service, "IconName"), "");
  const TGVariant pixmaps = ItemProperty(service, "IconPixmap");
  ASSERT_TRUE(pixmaps);
  std::vector<int> sizes;
  for (size_t i = 0; i < g_variant_n_children(pixmaps.get()); ++i) {
    const TPixmap pixmap = PixmapAt(pixmaps.get(), i);
    sizes.push_back(pixmap.Width);
    EXPECT_TRUE(TestSupport::IsApplicationIconImage(pixmap.Width, pixmap.Height, [&](int x, int y) {
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(pixmap.Width) + static_cast<size_t>(x)) * 4;
      return TestSupport::TPixel{pixmap.Argb[at + 1], pixmap.Argb[at + 2], pixmap.Argb[at + 3], pixmap.Argb[at]};
    })) << pixmap.Width << " pixels";
  }
  EXPECT_EQ(sizes, TestSupport::ApplicationIconSizes());
  const TGVariant toolTip = ItemProperty(service, "ToolTip");
  ASSERT_TRUE(toolTip);
  ASSERT_TRUE(g_variant_is_of_type(toolTip.get(), G_VARIANT_TYPE("(sa(iiay)ss)")));
  const gchar* title = nullptr;
  g_variant_get_child(toolTip.get(), 2, "&s", &title);
  EXPECT_EQ(std::string(title), form.Caption());
  EXPECT_FALSE(XEmbedIconShown()) << "one icon only, on the panel that shows items";

  // Minimise hides the window; the panel's primary click (Activate) brings it back.
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(HasTrace(capture, "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。"));
  ASSERT_TRUE(CallItem(service, "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0)));
  ASSERT_TRUE(PumpUntil([&] { return form.Visible() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }));
  EXPECT_TRUE(HasTrace(capture, "从托盘恢复：主窗口已显示。"));
}

TEST_F(StatusNotifierTray, TheProgramsImageIsSentAsArgbAndTheItemLeavesWithTheIcon) {
  TestSupport::TStandInWatcher watcher(gBus->Address(), true);
  ASSERT_TRUE(watcher.Started());
  auto icon = std::make_unique<Ui::TTrayIcon>(nullptr);
  icon->SetVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return icon->Embedded(); }));
  const std::string service = watcher.Registrations().at(0);

  // Two pixels: opaque red-ish, half-transparent blue-ish (RGBA in the pixbuf).
  const guchar rgba[] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80};
  auto pixbuf = Platform::TGRef<GdkPixbuf>::Take(
      gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, 2, 1, 8, nullptr, nullptr));
  icon->SetIcon(Ui::TIcon{reinterpret_cast<intptr_t>(pixbuf.Get())});
  EXPECT_EQ(StringProperty(service, "IconName"), "");
  const TGVariant pixmaps = ItemProperty(service, "IconPixmap");
  ASSERT_TRUE(pixmaps);
  ASSERT_EQ(g_variant_n_children(pixmaps.get()), 1u);
  const TPixmap pixmap = PixmapAt(pixmaps.get(), 0);
  EXPECT_EQ(pixmap.Width, 2);
  EXPECT_EQ(pixmap.Height, 1);
  EXPECT_EQ(pixmap.Argb, (std::vector<int>{0xFF, 0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60}));

  icon.reset();
  EXPECT_TRUE(PumpUntil([&] { return !NameHasOwner(service); })) << "the panel loses the item with the icon";
}

// Without a watcher, or with one that no panel uses, the icon goes to the X11
// notification area.
TEST_F(StatusNotifierTray, WithoutAHostTheIconIsAnX11TrayIcon) {
  for (const bool withWatcher : {false, true}) {
    SCOPED_TRACE(withWatcher ? "a watcher without a host" : "no watcher");
    std::unique_ptr<TestSupport::TStandInWatcher> watcher;
    if (withWatcher) {
      watcher = std::make_unique<TestSupport::TStandInWatcher>(gBus->Address(), false);
      ASSERT_TRUE(watcher->Started());
    }
    auto icon = std::make_unique<Ui::TTrayIcon>(nullptr);
    icon->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return icon->Embedded() && XEmbedIconShown(); }));
    PumpFor(300);
    if (watcher) {
      EXPECT_TRUE(watcher->Registrations().empty());
    }
    icon.reset();
    PumpUntil([] { return !XEmbedIconShown(); });
  }
}

// A program started at login before the panel: it shows the X11 icon first, moves to
// the panel's item once a watcher with a host comes, and back when the panel stops.
// Minimising hides the window only while an icon can bring it back.
TEST_F(StatusNotifierTray, TheIconFollowsAPanelThatComesLateAndGoes) {
  TestSupport::TDebugCapture capture;
  TMainForm form(nullptr);
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && XEmbedIconShown(); }));

  {
    // A watcher without a host first: nothing to register with yet.
    TestSupport::TStandInWatcher watcher(gBus->Address(), false);
    ASSERT_TRUE(watcher.Started());
    PumpFor(500);
    EXPECT_TRUE(watcher.Registrations().empty());
    EXPECT_TRUE(XEmbedIconShown());

    // The panel registers its host: the item registers and the X11 icon goes.
    watcher.SetHostRegistered(true);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Registrations().size() == 1 && !XEmbedIconShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return tray->Embedded(); }));
    const std::string service = watcher.Registrations()[0];

    form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_FALSE(form.Visible());
    ASSERT_TRUE(CallItem(service, "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 0, 0)));
    ASSERT_TRUE(PumpUntil([&] { return form.Visible() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }));
  }

  // The panel stopped: back to the X11 notification area, and minimise still hides.
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && XEmbedIconShown(); }));
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_FALSE(form.Visible());
  const std::vector<std::string> lines = capture.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.size() > 26 && line.substr(26) == "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。";
                          }),
            2);

  // A panel that starts again (a watcher that is there with its host at once).
  TestSupport::TStandInWatcher again(gBus->Address(), true);
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(PumpUntil([&] { return again.Registrations().size() == 1 && tray->Embedded() && !XEmbedIconShown(); }));
}

// The watcher is asked without waiting for its answer: one that can answer only while
// the user-interface thread is free still gets the item registered.
TEST_F(StatusNotifierTray, TheWatcherIsAskedWithoutBlockingTheUserInterface) {
  TestSupport::TStandInWatcher watcher(gBus->Address(), true, TestSupport::TStandInWatcher::TThread::Caller);
  ASSERT_TRUE(watcher.Started());
  auto icon = std::make_unique<Ui::TTrayIcon>(nullptr);
  icon->SetVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return icon->Embedded(); }));
  EXPECT_EQ(watcher.Registrations().size(), 1u);
  EXPECT_FALSE(XEmbedIconShown());
}

// The item's menu, as a panel reads it over com.canonical.dbusmenu and reports a click.
TEST_F(StatusNotifierTray, TheItemsMenuIsReadAndClickedOverDbusmenu) {
  TestSupport::TStandInWatcher watcher(gBus->Address(), true);
  ASSERT_TRUE(watcher.Started());
  std::vector<size_t> clicks;
  auto icon = std::make_unique<Ui::TTrayIcon>(nullptr);
  icon->SetMenu({{"Show", [&](Ui::TComponent*) { clicks.push_back(0); }},
                 {"Quit", [&](Ui::TComponent*) { clicks.push_back(1); }}});
  icon->SetVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return icon->Embedded(); }));
  const std::string service = watcher.Registrations().at(0);

  const TGVariant isMenu = ItemProperty(service, "ItemIsMenu");
  ASSERT_TRUE(isMenu);
  EXPECT_FALSE(g_variant_get_boolean(isMenu.get())) << "a primary click activates";
  const TGVariant menuPath = ItemProperty(service, "Menu");
  ASSERT_TRUE(menuPath);
  ASSERT_TRUE(g_variant_is_of_type(menuPath.get(), G_VARIANT_TYPE_OBJECT_PATH));
  const std::string path = g_variant_get_string(menuPath.get(), nullptr);
  EXPECT_NE(path, "/NO_DBUSMENU");

  // The layout: the root's children with their labels and ids.
  TGVariant layout;
  ASSERT_TRUE(PumpUntil([&] {
    layout = Call(service, path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    return layout != nullptr;
  }));
  TGVariant root(g_variant_get_child_value(layout.get(), 1));
  TGVariant children(g_variant_get_child_value(root.get(), 2));
  std::vector<std::string> labels;
  std::vector<gint32> ids;
  for (size_t i = 0; i < g_variant_n_children(children.get()); ++i) {
    TGVariant boxed(g_variant_get_child_value(children.get(), i));
    TGVariant child(g_variant_get_variant(boxed.get()));
    gint32 id = 0;
    GVariant* properties = nullptr;
    GVariant* grandChildren = nullptr;
    g_variant_get(child.get(), "(i@a{sv}@av)", &id, &properties, &grandChildren);
    const TGVariant props(properties);
    const TGVariant nested(grandChildren);
    const gchar* label = nullptr;
    labels.emplace_back(g_variant_lookup(props.get(), "label", "&s", &label) ? label : "<none>");
    ids.push_back(id);
  }
  ASSERT_EQ(labels, (std::vector<std::string>{"Show", "Quit"}));

  for (const size_t line : {size_t{1}, size_t{0}}) {
    ASSERT_TRUE(Call(service, path.c_str(), "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", ids[line], "clicked", g_variant_new_int32(0), 0u)));
    ASSERT_TRUE(PumpUntil([&] { return clicks.size() == (line == 1 ? 1u : 2u); }));
  }
  EXPECT_EQ(clicks, (std::vector<size_t>{1, 0}));
}

// On the X11 notification area a single click restores (as on a panel's item), and a
// right-click opens the menu.
TEST_F(StatusNotifierTray, AnX11IconRestoresOnOneClickAndOpensItsMenuOnTheRightButton) {
  TMainForm form(nullptr);
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && XEmbedIconShown() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }));
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  ClickXEmbedIcon(1);
  ASSERT_TRUE(PumpUntil([&] { return form.Visible(); }));

  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  ClickXEmbedIcon(3);
  ASSERT_TRUE(PumpUntil([] { return OpenMenu() != nullptr; }));
  GtkMenu* menu = OpenMenu();
  EXPECT_EQ(MenuLabels(menu), (std::vector<std::string>{form.Tr("tray.show"), form.Tr("tray.quit")}));
  EXPECT_FALSE(form.Visible()) << "the right button only opens the menu";
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(items->data), TRUE);
  g_list_free(items);
  ASSERT_TRUE(PumpUntil([&] { return form.Visible() && OpenMenu() == nullptr; }));
}

}  // namespace

int main(int argc, char** argv) {
  // The private bus stands in for the session bus.
  return TestSupport::RunTestsOnPrivateBus(argc, argv, "DBUS_SESSION_BUS_ADDRESS", gBus);
}
