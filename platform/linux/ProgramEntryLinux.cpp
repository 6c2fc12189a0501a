#include <sys/prctl.h>

#include "platform/DeveloperTools.h"
#include "platform/EngineSwitches.h"
#include "platform/ProgramEntry.h"
#include "platform/linux/ui/EngineSession.h"

int main() {
  // First of all in a shipped build: no other process of the user may read or write
  // this one's memory (/proc/<pid>/mem, ptrace) or get its core dump.
  if (!Platform::DeveloperToolsBuilt()) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Before GTK or WebKit start: they read the switches as they load.
  if (!Platform::DeveloperToolsBuilt()) Platform::RemoveWebEngineSwitches();
  // Before anything looks at the session: a dead bus or a missing runtime folder would
  // keep WebKit's sandbox from starting, and the program with it.
  Ui::Gtk::DropDeadSessionBus();
  Ui::Gtk::GiveEngineRuntimeFolder();
  return PellokinMain();
}
