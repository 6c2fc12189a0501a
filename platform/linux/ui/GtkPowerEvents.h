#pragma once
// Sleep and wake-up of the system, as the forms' WM_POWERBROADCAST: logind's
// PrepareForSleep signal on the system bus (true before sleeping, false after waking).

namespace Ui::Gtk {

// Subscribes to the signal, without waiting for the bus; without a system bus or
// logind nothing arrives, and nothing fails.
void WatchPowerEvents();

// What a PrepareForSleep signal does: PBT_APMSUSPEND before sleeping,
// PBT_APMRESUMESUSPEND after waking (a wake-up with a user at the machine).
void HandlePrepareForSleep(bool sleeping);

}  // namespace Ui::Gtk
