#include "platform/linux/ui/GtkWindowActivation.h"

#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/ProgramId.h"
#include "xdg-activation-v1-client-protocol.h"

namespace Ui::Gtk {
namespace {

constexpr const char* kScheduledKey = "pellokin-activation-scheduled";
constexpr const char* kActivationKey = "pellokin-xdg-activation";

std::string& OfferedToken() {
  static std::string token;
  return token;
}

// The compositor's xdg_activation_v1 on a queue of its own, so that waiting for a
// token's answer handles no event of GTK's.
class TWaylandActivation {
 public:
  explicit TWaylandActivation(wl_display* display) : FDisplay(display), FQueue(wl_display_create_queue(display)) {
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), FQueue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    static const wl_registry_listener listener = {&TWaylandActivation::OnGlobal, [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, this);
    wl_display_roundtrip_queue(FDisplay, FQueue);
    wl_registry_destroy(registry);
  }
  ~TWaylandActivation() {
    if (FActivation != nullptr) xdg_activation_v1_destroy(FActivation);
    wl_event_queue_destroy(FQueue);
  }
  TWaylandActivation(const TWaylandActivation&) = delete;
  TWaylandActivation& operator=(const TWaylandActivation&) = delete;

  bool Available() const { return FActivation != nullptr; }

  // A token without a user action (no input serial): the compositor's answer, or empty.
  std::string RequestToken() {
    if (FActivation == nullptr) return {};
    struct TAnswer {
      std::string Token;
      bool Done = false;
    } answer;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(FActivation);
    static const xdg_activation_token_v1_listener listener = {
        [](void* data, xdg_activation_token_v1*, const char* text) {
          static_cast<TAnswer*>(data)->Token = text != nullptr ? text : "";
          static_cast<TAnswer*>(data)->Done = true;
        }};
    xdg_activation_token_v1_add_listener(token, &listener, &answer);
    xdg_activation_token_v1_set_app_id(token, Platform::kProgramId);
    xdg_activation_token_v1_commit(token);
    // The answer follows the commit; a compositor that gives none leaves it empty.
    for (int round = 0; round < 3 && !answer.Done; ++round)
      if (wl_display_roundtrip_queue(FDisplay, FQueue) < 0) break;
    xdg_activation_token_v1_destroy(token);
    return answer.Token;
  }

  void Activate(const std::string& token, wl_surface* surface) {
    if (FActivation == nullptr || token.empty() || surface == nullptr) return;
    xdg_activation_v1_activate(FActivation, token.c_str(), surface);
    wl_display_flush(FDisplay);
  }

 private:
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<TWaylandActivation*>(data);
    if (self->FActivation == nullptr && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
      self->FActivation =
          static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
  }

  wl_display* FDisplay;
  wl_event_queue* FQueue;
  xdg_activation_v1* FActivation = nullptr;
};

// The activation of a Wayland display, kept with the display and dropped when it
// closes (before its connection goes); nullptr off Wayland.
TWaylandActivation* ActivationFor(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display)) return nullptr;
  auto* activation = static_cast<TWaylandActivation*>(g_object_get_data(G_OBJECT(display), kActivationKey));
  if (activation == nullptr) {
    activation = new TWaylandActivation(gdk_wayland_display_get_wl_display(display));
    g_object_set_data_full(G_OBJECT(display), kActivationKey, activation,
                           [](gpointer data) { delete static_cast<TWaylandActivation*>(data); });
    g_signal_connect(display, "closed", G_CALLBACK(+[](GdkDisplay* closed, gboolean, gpointer) {
                       g_object_set_data(G_OBJECT(closed), kActivationKey, nullptr);
                     }),
                     nullptr);
  }
  return activation;
}

bool OnWayland(GtkWindow* window) { return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window))); }

// After the frame that put the window on the screen has gone to the compositor (a
// compositor activates only a window that it shows): the offered token, else one
// of the program's own.
void ActivateNow(GtkWindow* window) {
  g_object_set_data(G_OBJECT(window), kScheduledKey, nullptr);
  std::string token = std::exchange(OfferedToken(), std::string());
  if (gtk_window_is_active(window)) return;  // already in front with the focus
  TWaylandActivation* activation = ActivationFor(gtk_widget_get_display(GTK_WIDGET(window)));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (activation == nullptr || surface == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) return;
  if (token.empty()) token = activation->RequestToken();
  activation->Activate(token, gdk_wayland_window_get_wl_surface(surface));
}

void OnAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* window = static_cast<GtkWindow*>(data);
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(&OnAfterPaint), data);
  ActivateNow(window);
  g_object_unref(window);
}

void ScheduleActivation(GtkWindow* window) {
  if (g_object_get_data(G_OBJECT(window), kScheduledKey) != nullptr) return;  // one for the whole burst
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
  if (clock == nullptr) return;  // not realised: nothing on the screen to activate
  g_object_set_data(G_OBJECT(window), kScheduledKey, GINT_TO_POINTER(1));
  g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), g_object_ref(window));
  gtk_widget_queue_draw(GTK_WIDGET(window));
}

}  // namespace

void OfferActivationToken(std::string token) { OfferedToken() = std::move(token); }

void PresentWindow(GtkWindow* window, guint32 timestamp) {
  if (!OnWayland(window)) {
    gtk_window_present_with_time(window, timestamp);
    return;
  }
  // GTK shows the window; its own request to activate carries no input serial, which
  // compositors refuse. The activation follows once the window is on the screen.
  gtk_window_present(window);
  ScheduleActivation(window);
}

void ActivateMappedWindow(GtkWindow* window) {
  if (OnWayland(window) && !OfferedToken().empty()) ScheduleActivation(window);
}

std::string RequestActivationToken(GdkDisplay* display) {
  TWaylandActivation* activation = ActivationFor(display);
  return activation != nullptr ? activation->RequestToken() : std::string();
}

}  // namespace Ui::Gtk
