/*
 * Reads one numeric field out of status text, testing for its name only at the start of a line.
 */
#include <cstddef>

#include "platform/DebuggerCheck.h"

namespace Platform {

std::optional<long> ParseTracerPid(std::string_view statusText) {
  constexpr std::string_view kField = "TracerPid:";
  size_t at = 0;
  while (true) {
    if (statusText.compare(at, kField.size(), kField) == 0) break;
    at = statusText.find('\n', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
  at += kField.size();
  while (at < statusText.size() && (statusText[at] == ' ' || statusText[at] == '\t')) ++at;
  long value = 0;
  size_t digits = 0;
  for (; at < statusText.size() && statusText[at] >= '0' && statusText[at] <= '9'; ++at, ++digits) {
    // Tested before multiplying, so value reaches at most 1000000009, which fits a 32-bit long.
    if (value > 100000000L) return std::nullopt;  // no real process number is that long
    value = value * 10 + (statusText[at] - '0');
  }
  if (digits == 0) return std::nullopt;
  // The digits must run to the end of the line: "12x" is malformed, not 12.
  if (at < statusText.size() && statusText[at] != '\n') return std::nullopt;
  return value;
}

}  // namespace Platform
