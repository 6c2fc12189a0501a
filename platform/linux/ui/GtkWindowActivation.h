#pragma once
// Bringing a top-level window to the front. On X11 GTK asks the window manager with
// the time of the user's action. On Wayland a client may move itself to the front
// only with an activation token (xdg-activation): a token handed to the program (by
// its launcher, a later start or the tray's host) is used once; without one the
// window asks for a token of its own, which carries no user action: compositors take
// that as a request for attention and mark the window urgent (or focus it where their
// policy allows).

#include <gtk/gtk.h>

#include <string>

namespace Ui::Gtk {

// Keeps a token for the next time a window is brought to the front (Wayland); a newer
// one replaces it.
void OfferActivationToken(std::string token);

// Shows the window and brings it to the front with the focus where the desktop allows
// it. timestamp: the user's action (X11), GDK_CURRENT_TIME when there is none.
void PresentWindow(GtkWindow* window, guint32 timestamp);

// Called when a window reaches the screen: a token offered before (the launcher's, at
// the first start) brings it to the front.
void ActivateMappedWindow(GtkWindow* window);

// A token of this program's own from the compositor (empty when it gives none, or off
// Wayland), for a launcher's part in tests.
std::string RequestActivationToken(GdkDisplay* display);

}  // namespace Ui::Gtk
