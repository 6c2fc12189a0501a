#pragma once
// The GTK peers that the backend hands out (internal to the GTK backend).

#include <memory>

#include "platform/ui/UiBackend.h"

namespace Ui::Gtk {

std::unique_ptr<IFormPeer> MakeFormPeer(TForm& form);
std::unique_ptr<IPanelPeer> MakePanelPeer();
std::unique_ptr<ILabelPeer> MakeLabelPeer();
std::unique_ptr<ITimerPeer> MakeTimerPeer(TTimer& timer);
// A StatusNotifierItem where the session bus has a watcher with a host (a panel that
// shows such items), else an X11 tray icon.
std::unique_ptr<ITrayIconPeer> MakeTrayIconPeer(TTrayIcon& icon);
// nullptr when no watcher with a host is there.
std::unique_ptr<ITrayIconPeer> MakeStatusNotifierItemPeer(TTrayIcon& icon);

// Sends a message to the window procedure of every form, as Windows broadcasts to
// top-level windows.
void BroadcastToForms(uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Keeps the launcher's startup notification identifier (from the environment, before
// GDK takes it) for the single instance to pass on to a running instance.
void RememberLaunchStartupId();

// Runs a callback from GTK: nothing may unwind through GTK's C frames, so an exception
// goes to the application's handler.
void RunGuarded(void (*function)(void*), void* data);

}  // namespace Ui::Gtk
