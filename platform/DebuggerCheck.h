#pragma once
// Whether a debugger or tracer is attached to this process.

#include <optional>
#include <string_view>

namespace Platform {

// Windows: IsDebuggerPresent or CheckRemoteDebuggerPresent. Linux: a non-zero
// TracerPid in /proc/self/status. Also true when the answer cannot be had, so that
// a process that cannot look at itself counts as watched.
bool IsDebuggerAttached();

// The TracerPid field of a /proc/<pid>/status text; empty when the field is missing
// or malformed.
std::optional<long> ParseTracerPid(std::string_view statusText);

}  // namespace Platform
