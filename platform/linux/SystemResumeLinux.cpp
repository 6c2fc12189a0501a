// Wake-ups on Linux: logind's PrepareForSleep signal on the system bus, whose argument
// is false when the system has resumed. The bus address comes from the standard
// DBUS_SYSTEM_BUS_ADDRESS variable when it is set (GIO reads it).
#include <gio/gio.h>

#include "platform/SystemResume.h"

namespace Platform {

namespace {
constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
}  // namespace

struct TSystemResumeWatcher::TImpl {
  std::function<void()> OnResume;
  GCancellable* Cancellable = g_cancellable_new();
  GDBusConnection* Connection = nullptr;
  guint Subscription = 0;

  ~TImpl() {
    g_cancellable_cancel(Cancellable);
    g_object_unref(Cancellable);
    if (Connection) {
      if (Subscription) g_dbus_connection_signal_unsubscribe(Connection, Subscription);
      g_object_unref(Connection);
    }
  }
};

namespace {

void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean goingToSleep = TRUE;
  g_variant_get(parameters, "(b)", &goingToSleep);
  if (goingToSleep) return;
  auto* impl = static_cast<TSystemResumeWatcher::TImpl*>(data);
  if (impl->OnResume) impl->OnResume();
}

// The bus connection arrived (or failed). The watcher may be gone already; the
// cancelled operation then hands over a weak reference that no longer holds.
void OnBusReady(GObject*, GAsyncResult* result, gpointer data) {
  auto* weak = static_cast<std::weak_ptr<TSystemResumeWatcher::TImpl>*>(data);
  GDBusConnection* connection = g_bus_get_finish(result, nullptr);
  const auto impl = weak->lock();
  delete weak;
  if (!connection) return;
  if (!impl) {
    g_object_unref(connection);
    return;
  }
  impl->Connection = connection;
  // Only logind's own signal counts: GDBus follows the owner of the well-known name,
  // so another client of the bus cannot fake a wake-up.
  impl->Subscription = g_dbus_connection_signal_subscribe(connection, kLogindName, kManagerInterface,
                                                          "PrepareForSleep", kLogindPath, nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, OnPrepareForSleep, impl.get(), nullptr);
}

}  // namespace

TSystemResumeWatcher::TSystemResumeWatcher(std::function<void()> onResume) : FImpl(std::make_shared<TImpl>()) {
  FImpl->OnResume = std::move(onResume);
  g_bus_get(G_BUS_TYPE_SYSTEM, FImpl->Cancellable, OnBusReady, new std::weak_ptr<TImpl>(FImpl));
}

TSystemResumeWatcher::~TSystemResumeWatcher() = default;

bool TSystemResumeWatcher::Listening() const { return FImpl->Subscription != 0; }

}  // namespace Platform
