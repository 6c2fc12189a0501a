#include "platform/DeveloperTools.h"
#include "platform/EngineSwitches.h"
#include "platform/ProgramEntry.h"

int main() {
  // Before GTK or WebKit start: they read the switches as they load.
  if (!Platform::DeveloperToolsBuilt()) Platform::RemoveWebEngineSwitches();
  return PellokinMain();
}
