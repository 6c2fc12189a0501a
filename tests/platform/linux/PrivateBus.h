#pragma once
// A D-Bus daemon of the test's own, standing in for the system bus, and a fake
// logind that sends PrepareForSleep on it.

#include <gio/gio.h>

#include <string>

namespace TestSupport {

class TPrivateBus {
 public:
  // Starts dbus-daemon on a socket in a temporary folder; Address() is empty when
  // that failed.
  TPrivateBus();
  ~TPrivateBus();
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;
  const std::string& Address() const { return FAddress; }

 private:
  std::string FFolder;
  std::string FAddress;
  int FPid = 0;
};

// A connection of its own to the bus at address (the caller owns it); nullptr and the
// error on failure.
GDBusConnection* ConnectToBus(const std::string& address, GError** error = nullptr);

// Sends logind's PrepareForSleep(sleeping) on the bus at address, from a connection
// that owns logind's name (or, with ownName false, from one that does not). Empty
// text on success, else the failure.
std::string EmitPrepareForSleep(const std::string& address, bool sleeping, bool ownName = true);

}  // namespace TestSupport
