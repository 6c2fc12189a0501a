/*
 * Reads the Windows clock and converts Unix seconds to local calendar parts, going through
 * FILETIME ticks by one fixed offset.
 */
#include <windows.h>

#include "platform/Clock.h"

namespace Platform {
namespace {

// FILETIME counts 100 ns steps from 1601-01-01; Unix time starts 11644473600 s later.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

TDateTimeParts FromSystemTime(const SYSTEMTIME& t) {
  return TDateTimeParts{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace

TDateTimeParts LocalNow() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return FromSystemTime(local);
}

bool LocalFromUnixSeconds(int64_t unixSeconds, TDateTimeParts& result) {
  // The lower bound keeps the sum below from being negative when it is cast to unsigned. For 0 the
  // sum is 11644473600, which gives 116444736000000000 ticks.
  if (unixSeconds < -kUnixEpochInFileTimeSeconds || unixSeconds >= 253402300800LL) return false;
  const uint64_t ticks = static_cast<uint64_t>(unixSeconds + kUnixEpochInFileTimeSeconds) * 10000000ULL;
  FILETIME utcFileTime{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utcFileTime, &utc)) return false;
  // Converts with the daylight-saving rules of that date, not of today.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  // The zone shift can carry a moment near either limit into a neighbouring year, so the local
  // year is checked too. On failure the result stays untouched.
  if (local.wYear < 1601 || local.wYear > 9999) return false;
  result = FromSystemTime(local);
  return true;
}

int64_t UnixMillisNow() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // The offset is subtracted after the cast to signed, so a clock set before 1970 gives a negative
  // number instead of wrapping.
  return static_cast<int64_t>(ticks / 10000ULL) - kUnixEpochInFileTimeSeconds * 1000;
}

}  // namespace Platform
