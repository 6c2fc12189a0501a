#include "platform/linux/ui/EngineSession.h"

#include <gio/gio.h>
#include <unistd.h>

#include <memory>

#include "platform/DebugOutput.h"
#include "platform/linux/GRef.h"
#include "platform/linux/ui/InstanceSocketFolder.h"

namespace Ui::Gtk {

namespace {

// A live bus answers in milliseconds; the limit leaves room for a loaded machine.
constexpr int kBusAnswerLimitMs = 5000;
// Fails at once, with no file system lookup that could ever find a socket.
constexpr const char* kNoBusAddress = "unix:path=/dev/null/no-session-bus";
// The longest runtime folder left for the engine's socket names beneath it (WebKit
// adds "/webkitgtk/bus-proxy-XXXXXX" and the like; a Unix socket name holds 107 bytes).
constexpr size_t kRuntimeFolderLimit = 60;

using TMainContext = std::unique_ptr<GMainContext, Platform::TGFree<g_main_context_unref>>;
using TSource = std::unique_ptr<GSource, Platform::TGFree<g_source_unref>>;

// The thread's default context for as long as it lives.
class TContextScope {
 public:
  explicit TContextScope(GMainContext* context) : FContext(context) { g_main_context_push_thread_default(context); }
  ~TContextScope() { g_main_context_pop_thread_default(FContext); }
  TContextScope(const TContextScope&) = delete;
  TContextScope& operator=(const TContextScope&) = delete;

 private:
  GMainContext* FContext;
};

struct TProbe {
  GDBusConnection* Connection = nullptr;
  bool Done = false;
};

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<TProbe*>(data);
  probe->Connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  probe->Done = true;
}

}  // namespace

bool SessionBusAnswers(const std::string& address, int timeoutMs) {
  // A context of its own: nothing else of the program runs while the bus is asked.
  const TMainContext owned(g_main_context_new());
  GMainContext* context = owned.get();
  const TContextScope scope(context);
  TProbe probe;
  Platform::TGRef<GCancellable> cancel = Platform::TGRef<GCancellable>::Take(g_cancellable_new());
  g_dbus_connection_new_for_address(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel.Get(), OnConnected, &probe);
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
  while (!probe.Done) {
    if (g_get_monotonic_time() >= deadline) {
      g_cancellable_cancel(cancel.Get());
      while (!probe.Done) g_main_context_iteration(context, TRUE);  // the callback runs once cancelled
      break;
    }
    // Woken at least every 50 ms to look at the clock.
    const TSource tick(g_timeout_source_new(50));
    g_source_set_callback(tick.get(), [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick.get(), context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(tick.get());
  }
  const auto connection = Platform::TGRef<GDBusConnection>::Take(probe.Connection);
  if (connection) g_dbus_connection_close_sync(connection.Get(), nullptr, nullptr);
  return connection && !g_cancellable_is_cancelled(cancel.Get());
}

void DropDeadSessionBus() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || address[0] == '\0') return;
  if (SessionBusAnswers(address, kBusAnswerLimitMs)) return;
  Platform::OutputDebugLine(std::string("[SESSION] 会话总线无应答，按无总线运行：") + address);
  g_setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, TRUE);
}

void GiveEngineRuntimeFolder() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return;
  // The single instance's folder, so that its socket stays where a later start looks;
  // when the temporary folder's path is long, or another user made the name first, the
  // same name directly in /tmp; failing that a new private folder there.
  std::optional<std::string> folder = InstanceSocketFolder();
  if (!folder || folder->size() > kRuntimeFolderLimit) folder = OwnFolderIn("/tmp");
  if (!folder) {
    char made[] = "/tmp/pellokin-XXXXXX";
    if (::mkdtemp(made) == nullptr) return;
    folder = made;
  }
  g_setenv("XDG_RUNTIME_DIR", folder->c_str(), TRUE);
}

}  // namespace Ui::Gtk
