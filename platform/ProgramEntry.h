#pragma once
// The program's main routine, defined by the program (app/main.cpp). Each platform's
// entry point (main on Linux, the Unicode wWinMain of a GUI program on Windows) calls
// it and ends the process with its result.

int PellokinMain();
