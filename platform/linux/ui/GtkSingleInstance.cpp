// The single instance on Linux. With a session bus, the first start owns a well-known
// name made of the program's identifier and the display; without one, it runs a
// private D-Bus server on an abstract socket named from the user and the display,
// open to that user only. Either way it answers org.freedesktop.Application.Activate,
// which a later start calls with its startup notification identifier (so that the
// desktop lets the window come to the front). A holder that crashes lets go at once:
// the bus drops the names of a closed connection, the kernel the lock that goes with
// the socket. Without a bus the socket lies in a folder that only this user can
// enter (InstanceSocketFolder.h): no other user can take its name, connect or hold
// descriptors of the running instance.
#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/linux/ui/GtkWindowActivation.h"
#include "platform/linux/ui/InstanceSocketFolder.h"
#include "platform/linux/ui/SingleInstanceHandOver.h"
#include "platform/linux/ui/SingleInstanceNames.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SingleInstance.h"

namespace Ui::Gtk {
namespace {

using Platform::TGError;
using Platform::TGRef;
using Platform::TGVariant;

constexpr char kInterface[] = "org.freedesktop.Application";
constexpr char kInterfaceXml[] =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";
// A holder that is busy starting up still answers within this.
constexpr int kCallTimeoutMs = 25000;
// A holder that has just died may keep its claim for a moment; the claim is tried
// again this often, a tenth of a second apart.
constexpr int kClaimAttempts = 50;
constexpr unsigned kRetryPauseMicroseconds = 100000;
// RequestName: do not wait in the queue; the answers that matter.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
// Without a bus: the D-Bus handshake with the holder must be done within this, or no
// instance counts as running; and the running instance keeps at most this many later
// starts' connections at a time.
constexpr guint kHandshakeTimeoutMs = 5000;
constexpr size_t kMaxPeers = 8;

// The launcher's startup notification: its platform-data key and the identifier.
struct TLaunchStartupId {
  const char* Key = nullptr;
  std::string Id;
};
TLaunchStartupId& LaunchStartupId() {
  static TLaunchStartupId id;
  return id;
}

// What the holder answered to a later start.
enum class THandOver { Done, Gone, Unanswered, Foreign, Silent };

GVariant* ActivateParameters() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
  if (const TLaunchStartupId& launch = LaunchStartupId(); launch.Key != nullptr)
    g_variant_builder_add(&data, "{sv}", launch.Key, g_variant_new_string(launch.Id.c_str()));
  return g_variant_new("(a{sv})", &data);
}

THandOver CallActivate(GDBusConnection* connection, const char* busName, const std::string& path) {
  TGError error;
  const TGVariant reply(g_dbus_connection_call_sync(connection, busName, path.c_str(), kInterface, "Activate",
                                                    ActivateParameters(), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                    kCallTimeoutMs, nullptr, error.Out()));
  if (reply) return THandOver::Done;
  // A holder that is gone (or going) lets the claim be tried again; one that is
  // there but silent is not waited for twice.
  return g_error_matches(*error.Out(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ? THandOver::Unanswered : THandOver::Gone;
}

class TGtkSingleInstance final : public ISingleInstance {
 public:
  TGtkSingleInstance(const std::string& programId, const std::string& displayName)
      : FPath(InstanceObjectPath(programId)),
        FBusName(InstanceBusName(programId, displayName)),
        FSocketName(InstanceSocketName(programId, displayName)),
        FInterfaceInfo(g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr)) {}

  ~TGtkSingleInstance() override {
    if (FServer) {
      g_dbus_server_stop(FServer.Get());
      ::unlink(FSocketPath.c_str());
    }
    for (const auto& peer : FPeers) g_dbus_connection_close_sync(peer.Get(), nullptr, nullptr);
    if (FLock >= 0) ::close(FLock);  // after the socket is gone: a successor binds anew
    if (FBus && FBusRegistration != 0) g_dbus_connection_unregister_object(FBus.Get(), FBusRegistration);
    // The name goes with the connection's owner: release it for a quick successor.
    if (FBus && FRole == TInstanceRole::First && FOwnsName)
      g_dbus_connection_call_sync(FBus.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "ReleaseName", g_variant_new("(s)", FBusName.c_str()), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  }

  TInstanceRole Role() const override { return FRole; }

  void Claim() {
    if (!FInterfaceInfo) return;  // cannot serve: run unguarded
    TGError error;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.Out());
    if (bus != nullptr) {
      FBus = TGRef<GDBusConnection>::Take(bus);
      ClaimOnBus();
    } else {
      ClaimWithServer();
    }
  }

 private:
  void ClaimOnBus() {
    // Serve before owning the name, so that no call finds the name without the object.
    FBusRegistration = Register(FBus.Get());
    if (FBusRegistration == 0) return;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      if (attempt > 0) g_usleep(kRetryPauseMicroseconds);
      const TGVariant reply(g_dbus_connection_call_sync(
          FBus.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", FBusName.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
          nullptr, nullptr));
      if (!reply) return;  // the bus refuses: run unguarded
      guint32 answer = 0;
      g_variant_get(reply.get(), "(u)", &answer);
      if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
        FOwnsName = true;
        return;
      }
      if (Settled(CallActivate(FBus.Get(), FBusName.c_str(), FPath))) return;
    }
  }

  // The holder of the lock beside the socket is the running instance; the lock goes
  // with its process, so a crashed holder's socket file is simply replaced.
  void ClaimWithServer() {
    const std::optional<std::string> folder = InstanceSocketFolder();
    if (!folder) return;  // no folder of this user's own: run unguarded
    FSocketPath = *folder + "/" + FSocketName;
    const std::string address = SocketPathAddress(FSocketPath);
    FLock = ::open((FSocketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FLock < 0) return;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      if (attempt > 0) g_usleep(kRetryPauseMicroseconds);
      if (::flock(FLock, LOCK_EX | LOCK_NB) == 0) {
        ::unlink(FSocketPath.c_str());
        TGError error;
        const Platform::TGString serverGuid(g_dbus_generate_guid());
        GDBusServer* server = g_dbus_server_new_sync(address.c_str(), G_DBUS_SERVER_FLAGS_AUTHENTICATION_REQUIRE_SAME_USER,
                                                     serverGuid.Get(), nullptr, nullptr, error.Out());
        if (server == nullptr) return;  // cannot serve: run unguarded
        FServer = TGRef<GDBusServer>::Take(server);
        g_signal_connect(server, "new-connection", G_CALLBACK(OnNewConnection), this);
        g_dbus_server_start(server);
        return;
      }
      const THandOver handOver = HandOverToServer(address);
      // Not ours to wait for, or a handshake that does not finish: no instance counts
      // as running.
      if (handOver == THandOver::Foreign || handOver == THandOver::Silent) return;
      if (Settled(handOver)) return;
    }
  }

  // True when the holder answered, or was there and did not: this start's role is
  // decided. A holder that has gone lets the claim be tried again.
  bool Settled(THandOver handOver) {
    if (handOver != THandOver::Done && handOver != THandOver::Unanswered) return false;
    FRole = handOver == THandOver::Done ? TInstanceRole::Handed : TInstanceRole::Unanswered;
    return true;
  }

  // Another process holds the socket's name: it must be this user's, or nothing is
  // said to it.
  THandOver HandOverToServer(const std::string& address) {
    bool timedOut = false;
    GDBusConnection* raw = ConnectWithin(address, kHandshakeTimeoutMs, timedOut);
    if (raw == nullptr) return timedOut ? THandOver::Silent : THandOver::Gone;
    const auto connection = TGRef<GDBusConnection>::Take(raw);
    GIOStream* stream = g_dbus_connection_get_stream(connection.Get());
    if (!G_IS_SOCKET_CONNECTION(stream)) return THandOver::Foreign;
    GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream));
    const auto credentials = TGRef<GCredentials>::Take(g_socket_get_credentials(socket, nullptr));
    if (!credentials || g_credentials_get_unix_user(credentials.Get(), nullptr) != ::getuid()) return THandOver::Foreign;
    return CallActivate(connection.Get(), nullptr, FPath);
  }

  // The connection of a later start, with the handshake done: until the peer hangs
  // up, at most kMaxPeers at a time (a further one is refused).
  static gboolean OnNewConnection(GDBusServer*, GDBusConnection* connection, gpointer data) {
    auto* self = static_cast<TGtkSingleInstance*>(data);
    std::erase_if(self->FPeers, [](const TGRef<GDBusConnection>& peer) { return g_dbus_connection_is_closed(peer.Get()); });
    if (self->FPeers.size() >= kMaxPeers || self->Register(connection) == 0) return FALSE;
    self->FPeers.push_back(TGRef<GDBusConnection>::Share(connection));
    return TRUE;
  }

  // The client's side of the D-Bus handshake, given up after timeoutMs (timedOut set):
  // a peer that accepts and then says nothing does not hold this start.
  static GDBusConnection* ConnectWithin(const std::string& address, guint timeoutMs, bool& timedOut) {
    struct TAttempt {
      GDBusConnection* Connection = nullptr;
      bool Done = false;
    } attempt;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const auto cancel = TGRef<GCancellable>::Take(g_cancellable_new());
    g_dbus_connection_new_for_address(
        address.c_str(), G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, cancel.Get(),
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<TAttempt*>(data);
          out->Connection = g_dbus_connection_new_for_address_finish(result, nullptr);
          out->Done = true;
        },
        &attempt);
    GSource* timer = g_timeout_source_new(timeoutMs);
    g_source_set_callback(
        timer, [](gpointer data) { g_cancellable_cancel(static_cast<GCancellable*>(data)); return G_SOURCE_REMOVE; },
        cancel.Get(), nullptr);
    g_source_attach(timer, context);
    while (!attempt.Done) g_main_context_iteration(context, TRUE);
    timedOut = g_cancellable_is_cancelled(cancel.Get());
    g_source_destroy(timer);
    g_source_unref(timer);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (timedOut && attempt.Connection != nullptr) {
      g_object_unref(attempt.Connection);
      attempt.Connection = nullptr;
    }
    return attempt.Connection;
  }

  guint Register(GDBusConnection* connection) {
    static const GDBusInterfaceVTable vtable = {OnMethodCall, nullptr, nullptr, {}};
    return g_dbus_connection_register_object(connection, FPath.c_str(), FInterfaceInfo->interfaces[0], &vtable, this,
                                             nullptr, nullptr);
  }

  // D-Bus has checked the method and its signature against the interface.
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    static_cast<TGtkSingleInstance*>(data)->SecondStart(HandOverStartupId(parameters));
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void SecondStart(const std::string& startupId) {
    // The later start's identifier lets the window take the focus from it: on Wayland
    // its activation token, used when the window comes to the front.
    if (TForm* form = Application->MainForm(); form != nullptr && !startupId.empty()) {
      void* handle = form->Handle();
      if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()))
        OfferActivationToken(startupId);
      else if (handle != nullptr && GTK_IS_WINDOW(handle))
        gtk_window_set_startup_id(GTK_WINDOW(handle), startupId.c_str());
    }
    if (OnSecondStart) RunGuarded([](void* self) { static_cast<TGtkSingleInstance*>(self)->OnSecondStart(); }, this);
  }

  const std::string FPath;
  const std::string FBusName;
  const std::string FSocketName;
  const Platform::TGDBusNodeInfo FInterfaceInfo;
  TInstanceRole FRole = TInstanceRole::First;
  TGRef<GDBusConnection> FBus;
  guint FBusRegistration = 0;
  bool FOwnsName = false;
  TGRef<GDBusServer> FServer;
  std::string FSocketPath;
  int FLock = -1;  // the lock beside the socket, held while this instance runs
  std::vector<TGRef<GDBusConnection>> FPeers;
};

}  // namespace

void RememberLaunchStartupId() {
  // GDK takes the X11 identifier out of the environment when it opens the display.
  static constexpr std::pair<const char*, const char*> kSources[] = {
      {"activation-token", "XDG_ACTIVATION_TOKEN"},  // Wayland
      {"desktop-startup-id", "DESKTOP_STARTUP_ID"},  // X11
  };
  for (const auto& [key, variable] : kSources) {
    const char* id = g_getenv(variable);
    if (id != nullptr && *id != '\0') {
      LaunchStartupId() = {key, id};
      return;
    }
  }
}

}  // namespace Ui::Gtk

std::unique_ptr<Ui::ISingleInstance> Ui::ClaimSingleInstance(const std::string& programId) {
  GdkDisplay* display = gdk_display_get_default();
  auto instance = std::make_unique<Gtk::TGtkSingleInstance>(programId, display ? gdk_display_get_name(display) : "");
  instance->Claim();
  return instance;
}
