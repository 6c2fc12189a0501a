#pragma once
// The host trace: one line per start-up step, caught failure and window action.

#include <string>
#include <string_view>

#include "platform/Clock.h"

// "yyyy-mm-dd hh:nn:ss.zzz | message".
std::string FormatTraceLine(const Platform::TDateTimeParts& time, std::string_view message);

// Writes the message, stamped with the local time, to the debugger output channel
// (standard error on Linux).
void Log(std::string_view message);
