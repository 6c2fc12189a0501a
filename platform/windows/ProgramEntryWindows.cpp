// A GUI program with a Unicode entry point: no console, and the command line (which the
// program does not read) in UTF-16.
#include <windows.h>

#include "platform/DeveloperTools.h"
#include "platform/EngineSwitches.h"
#include "platform/ProgramEntry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before the runtime is looked for: its loader reads the switches.
  if (!Platform::DeveloperToolsBuilt()) Platform::RemoveWebEngineSwitches();
  return PellokinMain();
}
