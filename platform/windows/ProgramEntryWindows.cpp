// A GUI program with a Unicode entry point: no console, and the command line (which the
// program does not read) in UTF-16.
#include <windows.h>

#include "platform/ProgramEntry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return PellokinMain(); }
