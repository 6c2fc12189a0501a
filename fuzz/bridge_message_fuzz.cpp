// Any message text through the bridge, with the Pictures folder and the executable's
// folder under a temporary folder: it must never crash, and a reply is produced
// exactly when handled.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge/UWebViewBridge.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

struct TFuzzEnvironment {
  std::string Pictures;
  TFuzzEnvironment() {
    char pattern[] = "/tmp/pellokin-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr) std::abort();
    Pictures = std::string(folder) + "/Pictures";
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, Pictures);
    Platform::SetExecutableFolderOverride(std::string(folder) + "/app");
    Platform::SetDebugOutputSink([](const std::string&) {});  // keep the output quiet
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzEnvironment environment;
  std::string reply;
  const bool handled = HandleBridgeMessage(std::string(reinterpret_cast<const char*>(data), size), reply);
  if (handled == reply.empty()) std::abort();
  return 0;
}
