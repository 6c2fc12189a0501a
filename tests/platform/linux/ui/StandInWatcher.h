#pragma once
// A stand-in for the desktop's StatusNotifierWatcher on a test's bus. It runs in a
// thread of its own, since the program asks the watcher synchronously from the
// user-interface thread.

#include <gio/gio.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class TStandInWatcher {
 public:
  // Owns org.kde.StatusNotifierWatcher on the bus at address; hostRegistered is what it
  // tells of a host (a panel that shows the items). Started() is false when it could not.
  TStandInWatcher(const std::string& address, bool hostRegistered);
  ~TStandInWatcher();
  TStandInWatcher(const TStandInWatcher&) = delete;
  TStandInWatcher& operator=(const TStandInWatcher&) = delete;

  bool Started() const { return FStarted; }
  // The services that RegisterStatusNotifierItem named, in order.
  std::vector<std::string> Registrations() const;

 private:
  void Run(const std::string& address);
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer data);

  const bool FHostRegistered;
  bool FStarted = false;
  GMainContext* FContext = nullptr;
  GMainLoop* FLoop = nullptr;
  mutable std::mutex FMutex;
  std::vector<std::string> FRegistrations;
  std::thread FThread;
};

}  // namespace TestSupport
