#include "tests/platform/linux/ui/StandInWatcher.h"

#include <future>

#include "tests/platform/linux/PrivateBus.h"

namespace TestSupport {

namespace {

constexpr const char* kWatcherXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)XML";

}  // namespace

TStandInWatcher::TStandInWatcher(const std::string& address, bool hostRegistered) : FHostRegistered(hostRegistered) {
  FContext = g_main_context_new();
  FLoop = g_main_loop_new(FContext, FALSE);
  std::promise<bool> started;
  std::future<bool> ready = started.get_future();
  FThread = std::thread([this, address, &started] {
    g_main_context_push_thread_default(FContext);
    GError* error = nullptr;
    GDBusConnection* bus = ConnectToBus(address, &error);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kWatcherXml, &error) : nullptr;
    guint object = 0;
    if (node) {
      static const GDBusInterfaceVTable vtable = {&TStandInWatcher::OnMethodCall, &TStandInWatcher::OnGetProperty,
                                                  nullptr, {}};
      object = g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this,
                                                 nullptr, &error);
    }
    GVariant* owned = nullptr;
    if (object != 0)
      owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u),
                                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 result = 0;
    if (owned) {
      g_variant_get(owned, "(u)", &result);
      g_variant_unref(owned);
    }
    if (error) g_error_free(error);
    const bool ok = result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    FStarted = ok;
    started.set_value(ok);
    if (ok) g_main_loop_run(FLoop);
    if (object != 0) g_dbus_connection_unregister_object(bus, object);
    if (node) g_dbus_node_info_unref(node);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(FContext);
  });
  ready.wait();
}

TStandInWatcher::~TStandInWatcher() {
  g_main_context_invoke(
      FContext, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      FLoop);
  FThread.join();
  g_main_loop_unref(FLoop);
  g_main_context_unref(FContext);
}

std::vector<std::string> TStandInWatcher::Registrations() const {
  const std::lock_guard<std::mutex> lock(FMutex);
  return FRegistrations;
}

void TStandInWatcher::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* watcher = static_cast<TStandInWatcher*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    const std::lock_guard<std::mutex> lock(watcher->FMutex);
    watcher->FRegistrations.emplace_back(service);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* TStandInWatcher::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                         GError** error, gpointer data) {
  auto* watcher = static_cast<TStandInWatcher*>(data);
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(watcher->FHostRegistered);
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  if (g_strcmp0(name, "RegisteredStatusNotifierItems") == 0) {
    const std::lock_guard<std::mutex> lock(watcher->FMutex);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& item : watcher->FRegistrations) g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
  return nullptr;
}

}  // namespace TestSupport
