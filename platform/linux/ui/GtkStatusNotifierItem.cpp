// The tray icon as a StatusNotifierItem: an object on the session bus that the
// desktop's watcher lists and its panels (the hosts) show. Today's panels show these
// where they no longer show X11 tray icons (GNOME, Wayland sessions, KDE).
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/GRef.h"
#include "platform/linux/ui/DbusTrayMenu.h"
#include "platform/linux/ui/GtkApplicationIcon.h"
#include "platform/linux/ui/GtkPeers.h"
#include "platform/linux/ui/GtkWindowActivation.h"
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
// Every question is asked without waiting: a watcher that never answers delays only
// the icon, never the window.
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
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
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

constexpr const char* kMenuPath = "/MenuBar";

class TStatusNotifierItemPeer final : public ITrayIconPeer {
 public:
  TStatusNotifierItemPeer(TTrayIcon& icon, Platform::TGRef<GDBusConnection> bus, std::function<void(bool)> onHostChange)
      : FIcon(icon),
        FBus(std::move(bus)),
        FCancellable(Platform::TGRef<GCancellable>::Take(g_cancellable_new())),
        FBusName("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++gItemCount)),
        FPixmaps(PixmapsOf({})),
        FOnHostChange(std::move(onHostChange)),
        FMenu(icon, kMenuPath) {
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
    // Watched for the whole run: a panel that starts after the program (at login), goes
    // or comes back is followed.
    FWatcherWatch = g_bus_watch_name_on_connection(FBus.Get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   &TStatusNotifierItemPeer::OnWatcherAppeared,
                                                   &TStatusNotifierItemPeer::OnWatcherVanished, this, nullptr);
  }

  ~TStatusNotifierItemPeer() override {
    g_cancellable_cancel(FCancellable.Get());  // late replies find the peer gone
    g_bus_unwatch_name(FWatcherWatch);
    g_dbus_connection_signal_unsubscribe(FBus.Get(), FWatcherSignals);
    // Giving up the name takes the item off the panel: the watcher follows its owner.
    if (FNameOwner != 0) g_bus_unown_name(FNameOwner);
    g_dbus_connection_unregister_object(FBus.Get(), FObjectId);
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

  void SetMenu(const std::vector<std::string>& captions) override { FMenu.SetLines(captions); }

  bool Embedded() override { return FRegistered && HostThere(); }

 private:
  bool HostThere() const { return FWatcherPresent && FHostPresent; }

  void EmitSignal(const char* name) {
    g_dbus_connection_emit_signal(FBus.Get(), nullptr, kItemPath, kItemInterface, name, nullptr, nullptr);
  }

  // Tells the owner when a panel to show the item comes or goes (the first time once the
  // watcher's answer is in), and registers the item with a watcher that has a host.
  void Update() {
    const bool there = HostThere();
    if (there) RegisterWithWatcher();
    if (FReported && there == FReportedHost) return;
    FReported = true;
    FReportedHost = there;
    if (FOnHostChange) FOnHostChange(there);
  }

  void RegisterWithWatcher() {
    if (!FNameAcquired || FRegistered || FRegistering) return;
    FRegistering = true;
    ++FRegisterCalls;
    g_dbus_connection_call(FBus.Get(), kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", FBusName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           kCallTimeoutMs, FCancellable.Get(), &TStatusNotifierItemPeer::OnRegistered, this);
  }

  void QueryHost() {
    ++FHostQueries;
    g_dbus_connection_call(FBus.Get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           HostPropertyQuery(), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs,
                           FCancellable.Get(), &TStatusNotifierItemPeer::OnHostAnswer, this);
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
    // Only the latest call counts: an older one went to a watcher since gone.
    if (--peer->FRegisterCalls > 0) return;
    peer->FRegistering = false;
    peer->FRegistered = reply != nullptr && peer->FNameAcquired && peer->FWatcherPresent;
    if (reply == nullptr && peer->FWatcherPresent) {
      // A watcher that refuses the item shows nothing of it.
      peer->FHostPresent = false;
      peer->Update();
    }
  }

  static void OnHostAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    const TGVariant reply = Finish(source, result, cancelled);
    if (cancelled) return;
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    // Only the latest question counts: an older answer may tell of a watcher since gone.
    if (--peer->FHostQueries > 0) return;
    peer->FHostPresent = HostInReply(reply.get());
    peer->Update();
  }

  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FNameAcquired = true;
    if (peer->HostThere()) peer->RegisterWithWatcher();
  }

  // A watcher that comes (at the start, later, again after a panel restart) is asked
  // whether a host shows its items; the item registers once one does.
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FWatcherPresent = true;
    peer->FRegistered = false;
    peer->FRegistering = false;
    peer->QueryHost();
  }

  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    peer->FWatcherPresent = false;
    peer->FRegistered = false;
    peer->FRegistering = false;
    peer->FHostPresent = false;
    peer->Update();
  }

  static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                              GVariant*, gpointer data) {
    auto* peer = static_cast<TStatusNotifierItemPeer*>(data);
    if (!peer->FWatcherPresent) return;
    if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0 ||
        g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0)
      peer->QueryHost();  // the watcher's property tells whether any host is left
  }

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A host that can (KDE's) hands over an activation token before it activates the
    // item: on Wayland the window comes to the front with it.
    if (g_strcmp0(method, "ProvideXdgActivationToken") == 0) {
      const gchar* token = nullptr;
      g_variant_get(parameters, "(&s)", &token);
      if (token != nullptr && *token != '\0') OfferActivationToken(token);
      return;
    }
    // A primary click (Activate) restores the window, as a click on an X11 tray icon
    // does. The menu is the panel's to open, from the Menu property.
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
    // False: a primary click activates (restores) rather than opening the menu.
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(kMenuPath);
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
  bool FRegistering = false;
  bool FWatcherPresent = false;
  bool FHostPresent = false;
  // Host questions and registrations still unanswered.
  int FHostQueries = 0;
  int FRegisterCalls = 0;
  // What the owner was told last.
  bool FReported = false;
  bool FReportedHost = false;
  std::function<void(bool)> FOnHostChange;
  TDbusTrayMenu FMenu;
};

}  // namespace

std::unique_ptr<ITrayIconPeer> MakeStatusNotifierItemPeer(TTrayIcon& icon, std::function<void(bool)> onHostChange) {
  if (SessionBusAddress().empty()) return nullptr;
  // The process's session connection: the menu's server (libdbusmenu) exports on it,
  // and a panel reaches item and menu under the same name.
  auto bus = Platform::TGRef<GDBusConnection>::Take(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return nullptr;
  return std::make_unique<TStatusNotifierItemPeer>(icon, std::move(bus), std::move(onHostChange));
}

}  // namespace Ui::Gtk
