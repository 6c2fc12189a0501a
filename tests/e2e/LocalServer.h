#pragma once
// A TCP listener on 127.0.0.1 that records what reaches it. It is served by the main
// loop that the test pumps and answers nothing: a test only asks whether the page
// reached it. A browser may open a connection ahead of a navigation it has not yet
// been allowed (a preconnect) and then send nothing on it; what leaks is a request,
// so the first line of each request is recorded apart from the bare connections.

#include <gio/gio.h>

#include <array>
#include <string>
#include <vector>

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
    g_cancellable_cancel(FCancel.Get());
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
  // The first line of every request that arrived ("GET /leak?x=1 HTTP/1.1").
  const std::vector<std::string>& Requests() const { return FRequests; }

 private:
  // One connection being read; it owns a reference to the connection until its first
  // bytes (or its end) arrive.
  struct TReading {
    TLocalServer* Server;
    Platform::TGRef<GSocketConnection> Connection;
    std::array<char, 1024> Buffer{};
  };

  static gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* server = static_cast<TLocalServer*>(data);
    ++server->FConnections;
    auto* reading = new TReading{server, Platform::TGRef<GSocketConnection>::Share(connection)};
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection)), reading->Buffer.data(),
                              reading->Buffer.size() - 1, G_PRIORITY_DEFAULT, server->FCancel.Get(), OnRead, reading);
    return FALSE;
  }

  static void OnRead(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* reading = static_cast<TReading*>(data);
    const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (read > 0) {
      std::string text(reading->Buffer.data(), static_cast<size_t>(read));
      reading->Server->FRequests.push_back(text.substr(0, text.find_first_of("\r\n")));
    }
    delete reading;
  }

  Platform::TGRef<GSocketService> FService;
  Platform::TGRef<GCancellable> FCancel = Platform::TGRef<GCancellable>::Take(g_cancellable_new());
  guint16 FPort = 0;
  int FConnections = 0;
  std::vector<std::string> FRequests;
};

}  // namespace E2E
