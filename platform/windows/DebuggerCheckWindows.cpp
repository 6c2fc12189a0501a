/*
 * Reports whether a debugger is attached to this process; a failed query counts as attached.
 */
#include <windows.h>

#include "platform/DebuggerCheck.h"

namespace Platform {

bool IsDebuggerAttached() {
  if (IsDebuggerPresent()) return true;
  BOOL remote = FALSE;
  if (!CheckRemoteDebuggerPresent(GetCurrentProcess(), &remote)) return true;
  return remote != FALSE;
}

}  // namespace Platform
