#pragma once
// The debugger output channel: one diagnostic line per call.
// Windows: OutputDebugStringW. Linux: one line on standard error.

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

void OutputDebugLine(std::string_view utf8Line);

// Tests capture the lines through a sink; an empty sink restores the platform
// channel. Returns the sink that was installed before.
using TDebugSink = std::function<void(const std::string&)>;
TDebugSink SetDebugOutputSink(TDebugSink sink);

}  // namespace Platform
