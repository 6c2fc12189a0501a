// The tray icon against a real panel: Xfce's panel with its notification area (a
// StatusNotifierWatcher and host, and an X11 tray), started after the program as at a
// login where the program comes first, then stopped. Runs on a private X display with
// a window manager and no other notification area (scripts/with-desktop.sh with
// PELLOKIN_NO_TRAY=1), on a private session bus, with the panel's configuration in a
// private home.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/UMainForm.h"
#include "platform/linux/GRef.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/linux/ui/TrayTestSupport.h"
#include "tests/platform/linux/PrivateBusMain.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace {

using Platform::TGVariant;
using TestSupport::PumpFor;
using TestSupport::PumpUntil;

TestSupport::TPrivateBus* gBus = nullptr;

constexpr const char* kXfconfd = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";

// A program of the panel's session, in the private home; stopped with the test.
class TChild {
 public:
  TChild(const std::vector<std::string>& argv, const std::string& home) {
    gchar** env = g_get_environ();
    for (const auto& [name, folder] : {std::pair<const char*, const char*>{"HOME", ""}, {"XDG_CONFIG_HOME", "/config"},
                                       {"XDG_CACHE_HOME", "/cache"}, {"XDG_DATA_HOME", "/data"}})
      env = g_environ_setenv(env, name, (home + folder).c_str(), TRUE);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // What it reports goes to NAME.log in the home.
    const std::string log = home + "/" + argv[0].substr(argv[0].rfind('/') + 1) + ".log";
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH);
    if (logFd < 0 || !g_spawn_async_with_fds(home.c_str(), args.data(), env, flags, nullptr, nullptr, &FPid, -1, logFd,
                                             logFd, nullptr))
      FPid = 0;
    if (logFd >= 0) close(logFd);
    g_strfreev(env);
  }
  ~TChild() { Stop(); }
  bool Started() const { return FPid > 0; }
  void Stop() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    int status = 0;
    waitpid(FPid, &status, 0);
    g_spawn_close_pid(FPid);
    FPid = 0;
  }

 private:
  GPid FPid = 0;
};

std::string Run(const std::string& command) {
  gchar* out = nullptr;
  gint status = -1;
  if (!g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr)) return {};
  std::string text = out != nullptr ? out : "";
  g_free(out);
  return status == 0 ? text : std::string();
}

// The panel's window on the screen: x, y, width, height (the largest of its windows).
struct TRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TRect PanelRect() {
  TRect best;
  std::istringstream ids(Run("xdotool search --onlyvisible --classname xfce4-panel"));
  for (std::string id; ids >> id;) {
    std::istringstream shell(Run("xdotool getwindowgeometry --shell " + id));
    TRect rect;
    for (std::string line; std::getline(shell, line);) {
      const auto at = line.find('=');
      if (at == std::string::npos) continue;
      const std::string name = line.substr(0, at);
      const int value = std::atoi(line.c_str() + at + 1);
      if (name == "X") rect.X = value;
      if (name == "Y") rect.Y = value;
      if (name == "WIDTH") rect.Width = value;
      if (name == "HEIGHT") rect.Height = value;
    }
    if (rect.Width * rect.Height > best.Width * best.Height) best = rect;
  }
  return best;
}

// A click in the middle of the panel, where its one icon sits.
bool ClickPanel(int button) {
  const TRect panel = PanelRect();
  if (panel.Width == 0) return false;
  return g_spawn_command_line_sync(("xdotool mousemove --sync " + std::to_string(panel.X + panel.Width / 2) + " " +
                                    std::to_string(panel.Y + panel.Height / 2) + " click " + std::to_string(button))
                                       .c_str(),
                                   nullptr, nullptr, nullptr, nullptr);
}

void Keys(const std::string& keys) {
  g_spawn_command_line_sync(("xdotool key --delay 150 " + keys).c_str(), nullptr, nullptr, nullptr, nullptr);
}

using TestSupport::TrayOf;

// The X11 tray icon's window, made (embedded or not).
bool XEmbedIconMade() {
  bool made = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next)
    if (GTK_IS_PLUG(item->data)) made = true;
  g_list_free(windows);
  return made;
}
using TestSupport::XEmbedIconShown;

// The items that the panel's watcher lists.
std::vector<std::string> WatcherItems(GDBusConnection* bus) {
  TGVariant reply(g_dbus_connection_call_sync(
      bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr));
  std::vector<std::string> items;
  if (!reply) return items;
  TGVariant boxed(g_variant_get_child_value(reply.get(), 0));
  TGVariant list(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(list.get(), G_VARIANT_TYPE("as"))) return items;
  for (size_t i = 0; i < g_variant_n_children(list.get()); ++i) {
    TGVariant item(g_variant_get_child_value(list.get(), i));
    items.emplace_back(g_variant_get_string(item.get(), nullptr));
  }
  return items;
}

bool Mapped(TMainForm& form) { return form.Visible() && gtk_widget_get_mapped(GTK_WIDGET(form.Handle())); }

TEST(XfcePanelTray, TheProgramFindsAPanelThatComesLateUsesItsMenuAndFallsBackWhenItStops) {
  const Platform::TGString panelProgram(g_find_program_in_path("xfce4-panel"));
  if (panelProgram.Get() == nullptr || !g_file_test(kXfconfd, G_FILE_TEST_IS_EXECUTABLE))
    GTEST_SKIP() << "xfce4-panel is not installed (scripts/setup.sh installs it)";
  TestSupport::TTempFolder home;
  const std::string channel = home.Path() + "/config/xfce4/xfconf/xfce-perchannel-xml";
  ASSERT_EQ(g_mkdir_with_parents(channel.c_str(), 0700), 0);
  gchar* config = nullptr;
  gsize size = 0;
  ASSERT_TRUE(g_file_get_contents(PELLOKIN_XFCE_PANEL_CONFIG, &config, &size, nullptr));
  ASSERT_TRUE(g_file_set_contents((channel + "/xfce4-panel.xml").c_str(), config, static_cast<gssize>(size), nullptr));
  g_free(config);
  auto bus = Platform::TGRef<GDBusConnection>::Take(TestSupport::ConnectToBus(gBus->Address()));
  ASSERT_TRUE(bus);

  // The program first: no panel, no notification area; minimise minimises.
  TMainForm form(nullptr);
  Ui::TTrayIcon* tray = TrayOf(form);
  ASSERT_NE(tray, nullptr);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form) && XEmbedIconMade(); }));
  EXPECT_FALSE(tray->Embedded());

  // Then the panel (its settings daemon first, as a session starts it).
  TChild xfconfd({kXfconfd}, home.Path());
  ASSERT_TRUE(xfconfd.Started());
  auto panel = std::make_unique<TChild>(std::vector<std::string>{"xfce4-panel"}, home.Path());
  ASSERT_TRUE(panel->Started());
  ASSERT_TRUE(PumpUntil([&] { return WatcherItems(bus.Get()).size() == 1; }, 30000)) << "the item never registered";
  ASSERT_TRUE(PumpUntil([&] { return tray->Embedded() && !XEmbedIconShown(); }));
  EXPECT_EQ(WatcherItems(bus.Get())[0].find("org.kde.StatusNotifierItem-"), 0u) << WatcherItems(bus.Get())[0];
  PumpFor(1500);  // the panel lays its new icon out

  // A click on the panel's icon brings the hidden window back.
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  ASSERT_TRUE(ClickPanel(1));
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form); }, 20000)) << "a click on the panel's icon did not restore";

  // The right button opens the item's menu in the panel: Show, then Quit.
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(form.Visible());
  ASSERT_TRUE(ClickPanel(3));
  PumpFor(1500);
  Keys("Down Return");
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form); }, 20000)) << "the menu's Show did not restore";
  ASSERT_TRUE(ClickPanel(3));
  PumpFor(1500);
  Keys("Down Down Return");
  ASSERT_TRUE(PumpUntil([&] { return !form.Visible(); }, 20000)) << "the menu's Quit did not close the window";

  // The panel stops: back to the X11 tray icon, which nothing shows now, so minimise
  // minimises again.
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return Mapped(form); }));
  panel.reset();
  ASSERT_TRUE(PumpUntil([&] { return XEmbedIconMade() && !tray->Embedded(); }, 20000));
  form.Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(PumpUntil([&] { return form.WindowState() == Ui::TWindowState::wsMinimized; }));

  // The panel found the item's menu where the item said it was.
  gchar* panelLog = nullptr;
  ASSERT_TRUE(g_file_get_contents((home.Path() + "/xfce4-panel.log").c_str(), &panelLog, nullptr, nullptr));
  const std::string reported = panelLog;
  g_free(panelLog);
  EXPECT_EQ(reported.find("Getting layout failed"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("dbusmenu"), std::string::npos) << reported;
}

}  // namespace

int main(int argc, char** argv) {
  return TestSupport::RunTestsOnPrivateBus(argc, argv, "DBUS_SESSION_BUS_ADDRESS", gBus);
}
