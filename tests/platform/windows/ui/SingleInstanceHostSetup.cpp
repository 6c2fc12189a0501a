// Linked with the program's own main routine (app/main.cpp) into a test program for
// the single instance under Wine: the scripted web view (its object library defines
// the platform's web view backend) stands in for WebView2, and the host trace goes to
// the file that PELLOKIN_TRACE_FILE names from before main runs.
#include "tests/platform/windows/ui/TraceFile.h"

namespace {

[[maybe_unused]] const bool gTraceToFile = [] {
  TestSupport::TraceToFileFromEnvironment();
  return true;
}();

}  // namespace
