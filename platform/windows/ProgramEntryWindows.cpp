// A GUI program with a Unicode entry point: no console, and the command line (which the
// program does not read) in UTF-16.
#include <windows.h>

#include "platform/DebugOutput.h"
#include "platform/DeveloperTools.h"
#include "platform/EngineSwitches.h"
#include "platform/ProgramEntry.h"
#include "platform/windows/ProcessAccess.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Every DLL loaded from here on by name alone (bcrypt.dll through its delayed import,
  // and what the libraries load) comes from System32: never a file of that name
  // beside the program or in the current folder.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Other processes of this user may not read, write or run code in this one.
  if (!Platform::CloseProcessToOtherProcesses())
    Platform::OutputDebugLine("The process's access list could not be narrowed; it stays as Windows made it.");
  // Before the runtime is looked for: its loader reads the switches.
  if (!Platform::DeveloperToolsBuilt()) Platform::RemoveWebEngineSwitches();
  return PellokinMain();
}
