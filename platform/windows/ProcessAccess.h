#pragma once
// The program's own process object: other processes of the same user may wait for it,
// ask about it and end it, but not read or write its memory, run a thread in it or
// take its handles.

#include <windows.h>

namespace Platform {

// What the process's DACL refuses to everyone but the system.
inline constexpr DWORD kProcessAccessRefused =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_CREATE_THREAD | PROCESS_DUP_HANDLE;

// Replaces the DACL of the current process: the user may terminate, query, synchronise
// and read the DACL; the owner's implicit right to rewrite it is withdrawn (OWNER
// RIGHTS); the system keeps full access. False when Windows refuses the change.
bool CloseProcessToOtherProcesses();

}  // namespace Platform
