#pragma once
// What a later start sends the running instance: org.freedesktop.Application.Activate
// with its platform data, read here apart from the D-Bus plumbing (and fuzzed so).

#include <glib.h>

#include <string>

namespace Ui::Gtk {

// The later start's startup notification identifier out of Activate's parameters
// ("(a{sv})"): "activation-token" (Wayland) before "desktop-startup-id" (X11), each
// only as a string; empty when neither is there or the parameters are of another type.
std::string HandOverStartupId(GVariant* parameters);

}  // namespace Ui::Gtk
