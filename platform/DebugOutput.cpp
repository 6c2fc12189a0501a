/*
 * Sends each diagnostic line to one process-wide sink if one is installed, otherwise to the
 * platform's channel; the two never both receive a line.
 */
#include "platform/DebugOutput.h"

#include <utility>

namespace Platform {

void WriteDebugChannel(std::string_view utf8Line);  // per-platform backend

namespace {
TDebugSink& Sink() {
  static TDebugSink sink;
  return sink;
}
}  // namespace

void OutputDebugLine(std::string_view utf8Line) {
  if (Sink()) {
    Sink()(std::string(utf8Line));
    return;
  }
  WriteDebugChannel(utf8Line);
}

TDebugSink SetDebugOutputSink(TDebugSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace Platform
