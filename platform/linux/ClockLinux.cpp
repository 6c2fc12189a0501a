#include <sys/time.h>
#include <time.h>

#include "platform/Clock.h"

namespace Platform {
namespace {

// 1601-01-01 and 10000-01-01 00:00:00 UTC, the range both platforms agree on.
constexpr int64_t kMinUnixSeconds = -11644473600LL;
constexpr int64_t kEndUnixSeconds = 253402300800LL;

TDateTimeParts FromTm(const struct tm& t, int millisecond) {
  return TDateTimeParts{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millisecond};
}

}  // namespace

TDateTimeParts LocalNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  return FromTm(local, static_cast<int>(now.tv_nsec / 1000000));
}

bool LocalFromUnixSeconds(int64_t unixSeconds, TDateTimeParts& result) {
  // Kept inside the range that Windows can convert, so both platforms name the same files.
  if (unixSeconds < kMinUnixSeconds || unixSeconds >= kEndUnixSeconds) return false;
  const time_t seconds = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return false;
  const int year = local.tm_year + 1900;
  if (year < 1601 || year > 9999) return false;
  result = FromTm(local, 0);
  return true;
}

int64_t UnixMillisNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace Platform
