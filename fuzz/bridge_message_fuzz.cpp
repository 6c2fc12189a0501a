// Any message text through the bridge, with the Pictures folder and the executable's
// folder under a temporary folder: it must never crash, a reply is produced exactly
// when handled, and every reply is valid UTF-8 (the web view drops any other).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bridge/UWebViewBridge.h"
#include "common/Utf8.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

class TFuzzEnvironment {
 public:
  TFuzzEnvironment() {
    // In memory where the system offers it: the runs create and remove many folders.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/pellokin-fuzz-XXXXXX"
                                                                    : "/tmp/pellokin-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern.data());
    if (folder == nullptr) std::abort();
    FRoot = folder;
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, (FRoot / "Pictures").string());
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, (FRoot / "data").string());
    Platform::SetExecutableFolderOverride((FRoot / "app").string());
    Platform::SetDebugOutputSink([](const std::string&) {});  // keep the output quiet
  }
  ~TFuzzEnvironment() { Clear(FRoot); }

  // Every input meets the same empty folders, whatever the inputs before it saved, so
  // that one input alone replays what it did in a run. The executable's folder must
  // exist: the photo store falls back to the user's data folder when it does not, and
  // a run must never reach the real one.
  void BeforeRun() const {
    for (const char* name : {"Pictures", "data", "app"}) Clear(FRoot / name);
    if (!std::filesystem::create_directory(FRoot / "app")) std::abort();
  }

 private:
  static void Clear(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  std::filesystem::path FRoot;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzEnvironment environment;
  environment.BeforeRun();
  std::string reply;
  const bool handled = HandleBridgeMessage(std::string(reinterpret_cast<const char*>(data), size), reply);
  if (handled == reply.empty() || !IsValidUtf8(reply)) std::abort();
  return 0;
}
