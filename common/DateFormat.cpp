/*
 * Writes date and time parts in fixed patterns, zero-padded from year down, so that stamps with
 * four-digit years sort as text in time order.
 */
#include "common/DateFormat.h"

#include <cstdio>

std::string FormatCompactDateTime(const Platform::TDateTimeParts& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
  return buffer;
}

std::string FormatTraceDateTime(const Platform::TDateTimeParts& t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second, t.Millisecond);
  return buffer;
}
