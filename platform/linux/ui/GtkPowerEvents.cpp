/*
 * Passes the system's sleep and wake-up on to every form: WatchPowerEvents asks for the system
 * bus, OnSystemBus subscribes once it has a connection, and each signal then goes through
 * HandlePrepareForSleep.
 */
#include "platform/linux/ui/GtkPowerEvents.h"

#include <gio/gio.h>

#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/Messages.h"

namespace Ui::Gtk {
namespace {

void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       gpointer) {
  // g_variant_get needs a matching type, so a signal with other contents is dropped unread.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  HandlePrepareForSleep(sleeping != FALSE);
}

void OnSystemBus(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) return;  // no system bus: no power notices
  // The connection stays for the life of the process, with the subscription.
  g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager",
                                     "PrepareForSleep", "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     OnPrepareForSleep, nullptr, nullptr);
}

}  // namespace

// The answer comes through the main loop, so no signal is heard before that runs.
void WatchPowerEvents() { g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, OnSystemBus, nullptr); }

void HandlePrepareForSleep(bool sleeping) {
  BroadcastToForms(WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMESUSPEND, 0);
}

}  // namespace Ui::Gtk
