#pragma once
// A TCP listener on 127.0.0.1 that counts the connections made to it. It is served by
// the main loop that the test pumps and answers nothing: a test only asks whether the
// page reached it at all.

#include <gio/gio.h>

#include <string>

#include "platform/linux/GRef.h"

namespace E2E {

class TLocalServer {
 public:
  TLocalServer() : FService(Platform::TGRef<GSocketService>::Take(g_socket_service_new())) {
    auto loopback = Platform::TGRef<GInetAddress>::Take(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = Platform::TGRef<GSocketAddress>::Take(g_inet_socket_address_new(loopback.Get(), 0));
    GSocketAddress* bound = nullptr;
    if (g_socket_listener_add_address(G_SOCKET_LISTENER(FService.Get()), address.Get(), G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr)) {
      auto effective = Platform::TGRef<GSocketAddress>::Take(bound);
      FPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective.Get()));
    }
    g_signal_connect(FService.Get(), "incoming", G_CALLBACK(OnIncoming), this);
    g_socket_service_start(FService.Get());
  }
  ~TLocalServer() {
    g_signal_handlers_disconnect_by_data(FService.Get(), this);
    g_socket_service_stop(FService.Get());
    g_socket_listener_close(G_SOCKET_LISTENER(FService.Get()));
  }
  TLocalServer(const TLocalServer&) = delete;
  TLocalServer& operator=(const TLocalServer&) = delete;

  bool Listening() const { return FPort != 0; }
  // "http://127.0.0.1:<port>/"
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }
  int Connections() const { return FConnections; }

 private:
  static gboolean OnIncoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
    ++static_cast<TLocalServer*>(data)->FConnections;
    return FALSE;  // the connection is closed when the service lets it go
  }

  Platform::TGRef<GSocketService> FService;
  guint16 FPort = 0;
  int FConnections = 0;
};

}  // namespace E2E
