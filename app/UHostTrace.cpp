/*
 * Stamps each message with the local time and writes it to the debug output.
 */
#include "app/UHostTrace.h"

#include "common/DateFormat.h"
#include "platform/DebugOutput.h"

std::string FormatTraceLine(const Platform::TDateTimeParts& time, std::string_view message) {
  std::string line = FormatTraceDateTime(time);
  line += " | ";
  // Appended unchanged, so line breaks in the message stay.
  line += message;
  return line;
}

void Log(std::string_view message) { Platform::OutputDebugLine(FormatTraceLine(Platform::LocalNow(), message)); }
