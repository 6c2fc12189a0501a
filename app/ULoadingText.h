#pragma once
// The two lines of the loading overlay.

#include <cstdint>
#include <string>
#include <string_view>

// Line 1: the loading text and dotIndex mod 4 full stops. Line 2: the wait text, and
// once startTick is set (not 0) and at least 8000 ms have passed, " (<seconds>s)".
// Tick counts are unsigned 32-bit and wrap; the lines are joined by CR LF.
std::string BuildLoadingText(std::string_view loadingText, std::string_view waitText, int32_t dotIndex,
                             uint32_t startTick, uint32_t nowTick);
