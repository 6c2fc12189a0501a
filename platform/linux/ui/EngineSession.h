#pragma once
// What WebKit's sandbox needs from the session before the web context starts. Its
// launcher aborts the whole program when the D-Bus proxy cannot start or a socket path
// passes the 108 bytes a Unix socket name may have; GTK and GLib wait without end on a
// session bus that accepts a connection and never answers. The entry point settles
// both before any library looks at the session.

#include <string>

namespace Ui::Gtk {

// Whether the D-Bus server at this address completes a connection (authentication and
// Hello) within the time limit.
bool SessionBusAnswers(const std::string& address, int timeoutMs);

// Replaces a session bus address that does not answer with one that fails at once:
// the libraries go on without a bus (the single instance takes its socket instead),
// and the engine's sandbox proxies nothing. An absent address is left as it is.
void DropDeadSessionBus();

// Without a runtime folder WebKit puts its sockets under the cache folder, whose path
// can be too long for one: give it the short private folder of the single instance
// (or, when another user holds that name, a new private one).
void GiveEngineRuntimeFolder();

}  // namespace Ui::Gtk
