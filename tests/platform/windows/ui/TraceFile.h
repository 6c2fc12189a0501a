#pragma once
// The test programs' host trace (and every other debugger output line) goes to the
// file that the environment variable PELLOKIN_TRACE_FILE names, UTF-8, one line each,
// so that the scripts that drive them under Wine can read it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/DebugOutput.h"

namespace TestSupport {

inline void TraceToFileFromEnvironment() {
  const char* path = std::getenv("PELLOKIN_TRACE_FILE");
  std::FILE* trace = path != nullptr ? std::fopen(path, "ab") : nullptr;
  if (trace == nullptr) return;
  Platform::SetDebugOutputSink([trace](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), trace);
    std::fputc('\n', trace);
    std::fflush(trace);
  });
}

}  // namespace TestSupport
