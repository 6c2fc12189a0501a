/*
 * Runs a throwaway dbus-daemon and plays signals onto it. The constructor makes a folder, writes a
 * permissive config, forks the daemon and publishes the address only once the socket exists; the
 * destructor undoes this in reverse, so the object must outlive its clients. EmitPrepareForSleep
 * opens a fresh connection through ConnectToBus for each signal and closes it again.
 */
#include "tests/platform/linux/PrivateBus.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace TestSupport {

TPrivateBus::TPrivateBus() {
  char pattern[] = "/tmp/pellokin-bus-XXXXXX";
  // Leaving here keeps both strings empty and FPid at 0, so the destructor has nothing to undo.
  if (!mkdtemp(pattern)) return;
  FFolder = pattern;
  const std::string socket = FFolder + "/system_bus_socket";
  std::ofstream(FFolder + "/bus.conf") << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=)" << socket << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
  const std::string config = "--config-file=" + FFolder + "/bus.conf";
  FPid = fork();
  if (FPid == 0) {
    execlp("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile", config.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // Waits at most 200 × 10 ms = 2 s for the socket to appear.
  for (int i = 0; i < 200 && access(socket.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (access(socket.c_str(), F_OK) == 0) FAddress = "unix:path=" + socket;
}

TPrivateBus::~TPrivateBus() {
  // A failed fork leaves -1 here, and kill(-1) would signal every process the user may signal.
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  if (!FFolder.empty()) {
    // rmdir removes only an empty folder, so both files go first.
    unlink((FFolder + "/system_bus_socket").c_str());
    unlink((FFolder + "/bus.conf").c_str());
    rmdir(FFolder.c_str());
  }
}

GDBusConnection* ConnectToBus(const std::string& address, GError** error) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error);
}

std::string EmitPrepareForSleep(const std::string& address, bool sleeping, bool ownName) {
  GError* error = nullptr;
  GDBusConnection* connection = ConnectToBus(address, &error);
  std::string failure;
  if (connection && ownName) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.login1", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    if (reply) g_variant_unref(reply);
  }
  if (connection && !error)
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", sleeping), &error);
  // Emitting only queues the message; the flush writes it out before the connection closes.
  if (connection && !error) g_dbus_connection_flush_sync(connection, nullptr, &error);
  if (error) {
    failure = error->message;
    g_error_free(error);
  }
  if (connection) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  return failure;
}

}  // namespace TestSupport
