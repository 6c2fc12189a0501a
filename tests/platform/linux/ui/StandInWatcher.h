#pragma once
// A stand-in for the desktop's StatusNotifierWatcher on a test's bus. It runs in a
// thread of its own, or on the test's own thread: there it can answer only while the
// user-interface thread is free, as the program's questions must leave it.

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class TStandInWatcher {
 public:
  // Owns org.kde.StatusNotifierWatcher on the bus at address; hostRegistered is what it
  // tells of a host (a panel that shows the items). Started() is false when it could not.
  enum class TThread { Own, Caller };
  TStandInWatcher(const std::string& address, bool hostRegistered, TThread thread = TThread::Own);
  ~TStandInWatcher();
  TStandInWatcher(const TStandInWatcher&) = delete;
  TStandInWatcher& operator=(const TStandInWatcher&) = delete;

  bool Started() const { return FStarted; }
  // The services that RegisterStatusNotifierItem named, in order.
  std::vector<std::string> Registrations() const;
  // A panel starts or stops showing items: the property changes and the watcher says so.
  void SetHostRegistered(bool registered);

 private:
  bool Open(const std::string& address);
  void Close();
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer data);

  std::atomic<bool> FHostRegistered;
  bool FStarted = false;
  GDBusConnection* FBus = nullptr;
  GDBusNodeInfo* FNode = nullptr;
  guint FObject = 0;
  GMainContext* FContext = nullptr;
  GMainLoop* FLoop = nullptr;
  mutable std::mutex FMutex;
  std::vector<std::string> FRegistrations;
  std::thread FThread;
};

}  // namespace TestSupport
