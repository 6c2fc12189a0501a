#pragma once
// The names under which the program's single instance is found on Linux, built from
// the program's identifier, the display and (without a session bus) the user.

#include <string>
#include <string_view>

namespace Ui::Gtk {

// The display as a name piece: an X display's screen number dropped (":0.0" is ":0"),
// every character but ASCII letters and digits written as "_" and two hex digits.
std::string DisplayKey(std::string_view displayName);

// The well-known name on the session bus: "<programId>.Display<key>".
std::string InstanceBusName(std::string_view programId, std::string_view displayName);

// The object that answers: "/" and the identifier's parts ("/org/pellokin/Pellokin").
std::string InstanceObjectPath(std::string_view programId);

// Without a session bus: the name of the socket file (in a folder of the user's own)
// made from the identifier and the display: "<programId>.instance.<key>".
std::string InstanceSocketName(std::string_view programId, std::string_view displayName);

// The D-Bus address of a socket file.
std::string SocketPathAddress(std::string_view path);

}  // namespace Ui::Gtk
