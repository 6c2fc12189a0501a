// The tray icon as a StatusNotifierItem: an object on the session bus that the
// desktop's watcher lists and its panels (the hosts) show. Today's panels show these
// where they no longer show X11 tray icons (GNOME, Wayland sessions, KDE).
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/TrayIcon.h"

namespace Ui::Gtk {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemId = "pellokin";
// A watcher on the same machine answers at once; a generous limit for a loaded one.
constexpr int kCallTimeoutMs = 5000;

constexpr const char* kItemXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

using Platform::TGVariant;

GDBusInterfaceInfo* ItemInterfaceInfo() {
  static const Platform::TGDBusNodeInfo node(g_dbus_node_info_new_for_xml(kItemXml, nullptr));
  return node ? g_dbus_node_info_lookup_interface(node.get(), kItemInterface) : nullptr;
}

// The session bus's address as the desktop session gives it. Without one there is no
// watcher to find, and no bus is started just to look (GLib would launch one).
std::string SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  const std::string socket = std::string(runtime) + "/bus";
  if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return {};
  Platform::TGString escaped(g_dbus_address_escape_value(socket.c_str()));
  return std::string("unix:path=") + escaped.Get();
}

// Images in the item's pixmap form: width, height and ARGB32 pixels, big-endian; one
// per size, so the panel picks the one that fits.
TGVariant PixmapsOf(const TIconImages& images) {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& image : images) {
    GdkPixbuf* pixbuf = image.Get();
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) continue;
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<guchar> argb;
    argb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const guchar* pixel = pixels + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * channels;
        argb.insert(argb.end(), {alpha ? pixel[3] : guchar{255}, pixel[0], pixel[1], pixel[2]});
      }
    g_variant_builder_add_value(
        &pixmaps, g_variant_new("(ii@ay)", width, height,
                                g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1)));
  }
  return TGVariant(g_variant_ref_sink(g_variant_builder_end(&pixmaps)));
}

// The watcher's property that says whether a host shows its items, as the parameters
// of a Properties.Get call, and its value in the call's reply (false without one).
GVariant* HostPropertyQuery() { return g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"); }
bool HostInReply(GVariant* reply) {
  if (reply == nullptr) return false;
  const TGVariant boxed(g_variant_get_child_value(reply, 0));
  const TGVariant value(g_variant_get_variant(boxed.get()));
  return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
}

// Asks the watcher whether a host shows its items; false without a watcher.
bool WatcherHasHost(GDBusConnection* bus) {
  const TGVariant reply(g_dbus_connection_call_sync(bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                                                    "Get", HostPropertyQuery(), G_VARIANT_TYPE("(v)"),
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr));
  return HostInReply(reply.get());
}

class TStatusNotifierItemPeer final : public ITrayIconPeer {
 public:
  TStatusNotifierItemPeer(TTrayIcon& icon, Platform::TGRef<GDBusConnection> bus)
      : FIcon(icon),
        FBus(std::move(bus)),
        FCancellable(Platform::TGRef<GCancellable>::Take(g_cancellable_new())),
        FBusName("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++gItemCount)),
        FPixmaps(PixmapsOf({})) {
    static const GDBusInterfaceVTable vtable = {&TStatusNotifierItemPeer::OnMethodCall,
                                                &TStatusNotifierItemPeer::OnGetProperty, nullptr, {}};
    GDBusInterfaceInfo* info = ItemInterfaceInfo();
    if (info == nullptr) throw EUiError("The tray icon's bus interface could not be described.");
    Platform::TGError error;
    FObjectId = g_dbus_connection_register_object(FBus.Get(), kItemPath, info, &vtable, this, nullptr, error.Out());
    if (FObjectId == 0) throw EUiError(std::string("The tray icon could not be put on the bus: ") + error.Message());
    FWatcherSignals = g_dbus_connection_signal_subscribe(FBus.Get(), kWatcherName, kWatcherInterface, nullptr,
                                                         kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                         &TStatusNotifierItemPeer::OnWatcherSignal, this, nullptr);
    FWatcherWatch = g_bus_watch_name_on_connection(FBus.Get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   &TStatusNotifierItemPeer::OnWatcherAppeared,
                                                   &TStatusNotifierItemPeer::OnWatcherVanished, this, nullptr);
  }

  ~TStatusNotifierItemPeer() override {
    g_cancellable_cancel(FCancellable.Get());  // late replies find the peer gone
    g_bus_unwatch_name(FWatcherWatch);
    g_dbus_connection_signal_unsubscribe(FBus.Get(), FWatcherSignals);
    if (FNameOwner != 0) g_bus_unown_name(FNameOwner);
    g_dbus_connection_unregister_object(FBus.Get(), FObjectId);
    // Closing the connection drops its names: the watcher takes the item off the panel.
    g_dbus_connection_close(FBus.Get(), nullptr, nullptr, nullptr);
  }

  // Shown: the item's own name on the bus, and registered with the watcher under it.
  void SetVisible(bool visible) override {
    if (visible && FNameOwner == 0) {
      FNameOwner = g_bus_own_name_on_connection(FBus.Get(), FBusName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                                &TStatusNotifierItemPeer::OnNameAcquired, nullptr, this, nullptr);
    } else if (!visible && FNameOwner != 0) {
      g_bus_unown_name(FNameOwner);
      FNameOwner = 0;
      FNameAcquired = false;
      FRegistered = false;
    }
  }

  void SetHint(const std::string& hint) override {
    FHint = hint;
    EmitSignal("NewTitle");
    EmitSignal("NewToolTip");
  }

  void SetIcon(const TIcon& icon) override {
    FPixmaps = PixmapsOf(IconImages(icon));
    FHasPixmap = g_variant_n_children(FPixmaps.get()) > 0;
    EmitSignal("NewIcon");
  }

  bool Embedded() override { return FRegistered && FHostPresent; }

 private:
  void EmitSignal(const char* name) {
    g_dbus_connection_emit_signal(FBus.Get(), nullptr, kItemPath, kItemInterface, name, nullptr, nullptr);
  }

  void RegisterWithWatcher() {
    if (!FNameAcquired) return;
    g_dbus_connection_call(FBus.Get(), kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", FBusName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           kCallTimeoutMs, FCancellable.Get(), &TStatusNotifierItemPeer::OnRegistered, this);
  }

  void QueryHost() {
    g_dbus_connection_call(FBus.Get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           HostPropertyQuery(), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, FCancellable.Get(),
                           &TStatusNotifierItemPeer::OnHostAnswer, this);
  }

  // The reply of a finished call (nullptr on failure); cancelled: the peer has gone and
  // must not be touched.
  static TGVariant Finish(GObject* source, GAsyncResult* result, bool& cancelled) {
    Platform::TGError error;
    TGVariant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.Out()));
    cancelled = !reply && g_error_matches(*error.Out(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    return reply;
  }

  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    const TGVariant reply = Finish(source, result, cancelled);
    if (cancelled) return;
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FRegistered = reply != nullptr && peer->FNameAcquired;
  }

  static void OnHostAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    const TGVariant reply = Finish(source, result, cancelled);
    if (cancelled) return;
    static_cast<TStatusNotifierItemPeer*>(data)->FHostPresent = HostInReply(reply.get());
  }

  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FNameAcquired = true;
    peer->RegisterWithWatcher();
  }

  // A watcher that comes (again, as after a panel restart) learns of the item anew.
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    if (!peer->FWatcherSeen) {
      peer->FWatcherSeen = true;  // the first report: registration follows the name
      return;
    }
    peer->QueryHost();
    peer->RegisterWithWatcher();
  }

  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FWatcherSeen = true;
    peer->FRegistered = false;
    peer->FHostPresent = false;
  }

  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                              GVariant*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0)
      peer->FHostPresent = true;
    else if (g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0)
      peer->QueryHost();  // another host may still be there
  }

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A primary click (Activate) restores the window, as a double-click on an X11
    // tray icon does.
    if (g_strcmp0(method, "Activate") == 0)
      RunGuarded([](void* icon) { static_cast<TTrayIcon*>(icon)->DblClick(); },
                 &static_cast<TStatusNotifierItemPeer*>(data)->FIcon);
  }

  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer data) {
    return static_cast<TStatusNotifierItemPeer*>(data)->Property(name, error);
  }

  GVariant* Property(const std::string& name, GError** error) const {
    const char* iconName = FHasPixmap ? "" : kFallbackIconName;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(kItemId);
    if (name == "Title") return g_variant_new_string(FHint.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string(iconName);
    if (name == "IconPixmap") return g_variant_ref(FPixmaps.get());
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName")
      return g_variant_new_string("");
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
      return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    if (name == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", iconName, g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           FHint.c_str(), "");
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path("/NO_DBUSMENU");
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name.c_str());
    return nullptr;
  }

  static inline std::atomic<int> gItemCount{0};

  TTrayIcon& FIcon;
  Platform::TGRef<GDBusConnection> FBus;
  Platform::TGRef<GCancellable> FCancellable;
  std::string FBusName;
  std::string FHint;
  TGVariant FPixmaps;
  bool FHasPixmap = false;
  guint FObjectId = 0;
  guint FWatcherSignals = 0;
  guint FWatcherWatch = 0;
  guint FNameOwner = 0;
  bool FNameAcquired = false;
  bool FRegistered = false;
  bool FHostPresent = true;  // the watcher said so when the item was made
  bool FWatcherSeen = false;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeStatusNotifierItemPeer(TTrayIcon& icon) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return nullptr;
  // A connection of the item's own: its names go with it.
  auto bus = Platform::TGRef<GDBusConnection>::Take(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!bus) return nullptr;
  if (!WatcherHasHost(bus.Get())) {
    g_dbus_connection_close_sync(bus.Get(), nullptr, nullptr);
    return nullptr;
  }
  return std::make_unique<TStatusNotifierItemPeer>(icon, std::move(bus));
}

}  // namespace Ui::Gtk
