#pragma once
// The GTK peers that the backend hands out (internal to the GTK backend).

#include <glib-object.h>

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/ui/UiBackend.h"

namespace Ui::Gtk {

std::unique_ptr<IFormPeer> MakeFormPeer(TForm& form);
std::unique_ptr<IPanelPeer> MakePanelPeer();
std::unique_ptr<ILabelPeer> MakeLabelPeer();
std::unique_ptr<ITimerPeer> MakeTimerPeer(TTimer& timer);
// The tray icon that follows the desktop for the whole run: a StatusNotifierItem while
// the session bus has a watcher with a host (a panel that shows such items), else an
// X11 tray icon (on X11 displays only; elsewhere no icon).
std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon);
// A StatusNotifierItem that watches the desktop's watcher and registers while it has a
// host; onHostChange(there) tells when that comes or goes, first once the watcher has
// answered (never from within this call). nullptr without a session bus.
std::unique_ptr<ITrayIconPeer> MakeStatusNotifierItemPeer(TTrayIcon& icon, std::function<void(bool)> onHostChange);
// The X11 tray icon (GtkStatusIcon); for X11 displays only.
std::unique_ptr<ITrayIconPeer> MakeXEmbedTrayIconPeer(TTrayIcon& icon);

// Sends a message to the window procedure of every form, as Windows broadcasts to
// top-level windows.
void BroadcastToForms(uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Keeps the launcher's startup notification identifier (from the environment, before
// GDK takes it) for the single instance to pass on to a running instance.
void RememberLaunchStartupId();

// Runs a callback from GTK: nothing may unwind through GTK's C frames, so an exception
// goes to the application's handler.
void RunGuarded(void (*function)(void*), void* data);

// The tray menus' lines (GtkMenu and dbusmenu alike) carry their index; a chosen line
// reaches the icon's MenuItemClick, guarded as every callback from GTK.
void TagTrayMenuLine(GObject* line, size_t index);
void ClickTrayMenuLine(TTrayIcon& icon, GObject* line);

}  // namespace Ui::Gtk
