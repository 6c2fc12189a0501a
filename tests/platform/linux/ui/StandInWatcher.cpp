/*
 * Connects to a given bus, exports an object with the org.kde.StatusNotifierWatcher interface and
 * takes that name, then answers GDBus callbacks from a few fields. The callbacks run on the main
 * context that was the thread default when Open registered the object: a private loop in a thread
 * of its own, or the caller's context, which the caller must iterate. Registrations are shared
 * between callbacks and readers under FMutex, the host flag is atomic. Close undoes Open and runs
 * on the same thread as it.
 */
#include "tests/platform/linux/ui/StandInWatcher.h"

#include <future>

#include "tests/platform/linux/PrivateBus.h"

namespace TestSupport {

namespace {

// GDBus checks incoming calls against this description before the handlers run, so OnMethodCall
// can unpack its string without testing the type. Open exports interfaces[0], the only interface
// here.
constexpr const char* kWatcherXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)XML";

}  // namespace

TStandInWatcher::TStandInWatcher(const std::string& address, bool hostRegistered, TThread thread)
    : FHostRegistered(hostRegistered) {
  // No thread, context or loop is made in this mode, and the destructor tells the modes apart by
  // that.
  if (thread == TThread::Caller) {
    FStarted = Open(address);
    return;
  }
  FContext = g_main_context_new();
  FLoop = g_main_loop_new(FContext, FALSE);
  std::promise<bool> started;
  std::future<bool> ready = started.get_future();
  FThread = std::thread([this, address, &started] {
    // Must precede Open: GDBus delivers an object's calls to the context that is the thread
    // default at registration.
    g_main_context_push_thread_default(FContext);
    const bool ok = Open(address);
    FStarted = ok;
    started.set_value(ok);
    if (ok) g_main_loop_run(FLoop);
    Close();
    g_main_context_pop_thread_default(FContext);
  });
  // Holds the constructor until Open has succeeded or failed, so Started() is settled once the
  // object exists.
  ready.wait();
}

// Connects, puts the watcher's object on the bus and takes its name, on the calling
// thread's context.
bool TStandInWatcher::Open(const std::string& address) {
  GError* error = nullptr;
  FBus = ConnectToBus(address, &error);
  FNode = FBus ? g_dbus_node_info_new_for_xml(kWatcherXml, &error) : nullptr;
  // Each step runs only if the one before it worked, so the first error skips the rest and result
  // stays 0.
  if (FNode) {
    static const GDBusInterfaceVTable vtable = {&TStandInWatcher::OnMethodCall, &TStandInWatcher::OnGetProperty,
                                                nullptr, {}};
    // Exported before the name is requested, so a client that sees the name appear already finds
    // the object.
    FObject = g_dbus_connection_register_object(FBus, "/StatusNotifierWatcher", FNode->interfaces[0], &vtable, this,
                                                nullptr, &error);
  }
  GVariant* owned = nullptr;
  if (FObject != 0)
    owned = g_dbus_connection_call_sync(FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  guint32 result = 0;
  if (owned) {
    g_variant_get(owned, "(u)", &result);
    g_variant_unref(owned);
  }
  if (error) g_error_free(error);
  return result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
}

// Copes with an Open that stopped halfway. Closing the connection also makes the bus release the
// name.
void TStandInWatcher::Close() {
  if (FObject != 0) g_dbus_connection_unregister_object(FBus, FObject);
  if (FNode) g_dbus_node_info_unref(FNode);
  if (FBus) {
    g_dbus_connection_close_sync(FBus, nullptr, nullptr);
    g_object_unref(FBus);
  }
  FObject = 0;
  FNode = nullptr;
  FBus = nullptr;
}

TStandInWatcher::~TStandInWatcher() {
  if (!FThread.joinable()) {
    Close();
    return;
  }
  // Quitting from inside the context keeps the request pending if the loop has not started yet; a
  // direct quit before g_main_loop_run would be lost.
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

void TStandInWatcher::SetHostRegistered(bool registered) {
  // Stored before the signal goes out, so a client that reads the property in response gets the
  // new value.
  FHostRegistered = registered;
  if (FBus != nullptr)
    g_dbus_connection_emit_signal(FBus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                                  nullptr, nullptr);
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
    // "&s" borrows the text from parameters; emplace_back makes the copy that outlives the call.
    g_variant_get(parameters, "(&s)", &service);
    const std::lock_guard<std::mutex> lock(watcher->FMutex);
    watcher->FRegistrations.emplace_back(service);
  }
  // Host registrations are answered here too, but not recorded. Null stands for an empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* TStandInWatcher::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                         GError** error, gpointer data) {
  auto* watcher = static_cast<TStandInWatcher*>(data);
  if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(watcher->FHostRegistered.load());
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  if (g_strcmp0(name, "RegisteredStatusNotifierItems") == 0) {
    const std::lock_guard<std::mutex> lock(watcher->FMutex);
    GVariantBuilder items;
    // The full type "as" lets an empty list be built, where no element could supply the type.
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& item : watcher->FRegistrations) g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
  return nullptr;
}

}  // namespace TestSupport
