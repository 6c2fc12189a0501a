// The GTK 3 backend of the user-interface layer: GLib's main loop is the message loop.
#include <gdk/gdkwayland.h>
#include <gtk/gtk.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "platform/DeveloperTools.h"
#include "platform/ProgramId.h"
#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/linux/ui/GtkPowerEvents.h"
#include "platform/linux/ui/GtkWindowActivation.h"
#include "platform/linux/ui/LocaleLangId.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/UiBackend.h"

namespace Ui::Gtk {

void RunGuarded(void (*function)(void*), void* data) {
  try {
    function(data);
  } catch (const std::exception& error) {
    Application->ShowException(error);
  } catch (...) {
  }
}

namespace {
constexpr const char* kTrayMenuLineKey = "pellokin-tray-line";
}  // namespace

void TagTrayMenuLine(GObject* line, size_t index) {
  g_object_set_data(line, kTrayMenuLineKey, GSIZE_TO_POINTER(index));
}

void ClickTrayMenuLine(TTrayIcon& icon, GObject* line) {
  struct TPick {
    TTrayIcon* Icon;
    size_t Index;
  } pick{&icon, GPOINTER_TO_SIZE(g_object_get_data(line, kTrayMenuLineKey))};
  RunGuarded([](void* p) {
    const auto* chosen = static_cast<TPick*>(p);
    chosen->Icon->MenuItemClick(chosen->Index);
  }, &pick);
}

namespace {

constexpr uint16_t kEnglishUnitedStates = 0x0409;

class TGtkUiBackend final : public IUiBackend {
 public:
  TGtkUiBackend() : FUiThread(std::this_thread::get_id()), FLoop(g_main_loop_new(nullptr, FALSE)) {
    WatchPowerEvents();
  }
  ~TGtkUiBackend() override { g_main_loop_unref(FLoop); }

  std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) override { return MakeFormPeer(form); }
  std::unique_ptr<IPanelPeer> CreatePanelPeer(TPanel&) override { return MakePanelPeer(); }
  std::unique_ptr<ILabelPeer> CreateLabelPeer(TLabel&) override { return MakeLabelPeer(); }
  std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) override { return MakeTimerPeer(timer); }
  std::unique_ptr<ITrayIconPeer> CreateTrayIconPeer(TTrayIcon& icon) override { return MakeTrayIconPeer(icon); }

  void RunMessageLoop() override {
    if (!FQuit) g_main_loop_run(FLoop);
  }
  void QuitMessageLoop() override {
    FQuit = true;
    g_main_loop_quit(FLoop);
  }
  void ProcessMessages() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  void WakeMessageLoop() override {
    g_idle_add(
        [](gpointer) -> gboolean {
          RunGuarded([](void*) { Application->RunSynchronizedWork(); }, nullptr);
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  bool IsUiThread() override { return std::this_thread::get_id() == FUiThread; }

  void ShowMessageBox(const std::string& text) override {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                               text.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  void SetForegroundWindow(void* handle) override {
    if (handle != nullptr && GTK_IS_WINDOW(handle)) PresentWindow(GTK_WINDOW(handle), gtk_get_current_event_time());
  }
  // Every window comes to the front by itself; there is no separate application window.
  void BringApplicationToFront() override {}
  // The image compiled into the program (the window and tray icons).
  TIcon ApplicationIcon() override { return ApplicationIconHandle(); }
  // A Wayland compositor does not tell a client that it minimised its window.
  bool MinimizeIsReported() override { return !GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()); }

  uint32_t TickCount() override {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);  // wraps as the Windows tick count does
  }
  uint16_t UserDefaultUILanguage() override { return LangIdFromLanguageNames(g_get_language_names()); }
  uint16_t SystemDefaultUILanguage() override { return kEnglishUnitedStates; }

 private:
  std::thread::id FUiThread;
  GMainLoop* FLoop;
  bool FQuit = false;
};

// GTK opens its inspector on Ctrl+Shift+D and Ctrl+Shift+I (the window's
// "enable-debugging" key signal) whenever the user's GSettings allow it. Every window
// stops the signal itself from the moment it is realised, so GTK's own handler (which
// runs last) never runs.
gboolean RefuseDebugging(GtkWindow* window, gboolean, gpointer) {
  g_signal_stop_emission_by_name(window, "enable-debugging");
  return TRUE;
}

gboolean OnWidgetRealized(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  GObject* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  static const char* const kTag = "pellokin-no-inspector";
  if (GTK_IS_WINDOW(widget) && !g_object_get_data(widget, kTag)) {
    g_object_set_data(widget, kTag, GINT_TO_POINTER(1));
    g_signal_connect(widget, "enable-debugging", G_CALLBACK(RefuseDebugging), nullptr);
  }
  return TRUE;  // stay for the next window
}

void CloseInspectorKeys() {
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));  // its signals exist once the class does
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, OnWidgetRealized, nullptr, nullptr);
}

}  // namespace
}  // namespace Ui::Gtk

std::unique_ptr<Ui::IUiBackend> Ui::CreatePlatformUiBackend() {
  // The program's identifier names its windows' class (X11) and application (Wayland),
  // so that desktops match them with its desktop entry and icon.
  g_set_prgname(Platform::kProgramId);
  Gtk::RememberLaunchStartupId();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    throw EUiError(std::string("pellokin: cannot open a display (DISPLAY=") + (display ? display : "unset") +
                   "); the program needs a graphical desktop.");
  }
  if (!Platform::DeveloperToolsBuilt()) Gtk::CloseInspectorKeys();
  // The launcher's activation token brings the first window to the front on Wayland;
  // the processes that the program starts (the web view's) must not take it along.
  if (const char* token = g_getenv("XDG_ACTIVATION_TOKEN"); token != nullptr) {
    if (*token != '\0' && GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) Gtk::OfferActivationToken(token);
    g_unsetenv("XDG_ACTIVATION_TOKEN");
  }
  return std::make_unique<Gtk::TGtkUiBackend>();
}
