#pragma once
// Wall clock and local-time conversion.

#include <cstdint>

namespace Platform {

struct TDateTimeParts {
  int Year = 0;
  int Month = 0;   // 1..12
  int Day = 0;     // 1..31
  int Hour = 0;    // 0..23
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// The current local date and time.
TDateTimeParts LocalNow();

// A Unix time (seconds since 1970-01-01 00:00:00 UTC) as local date and time, with the
// time zone rules of that date. False when the platform cannot represent it; both
// platforms accept at least the years 1601 to 9999.
bool LocalFromUnixSeconds(int64_t unixSeconds, TDateTimeParts& result);

// Milliseconds since 1970-01-01 00:00:00 UTC.
int64_t UnixMillisNow();

}  // namespace Platform
