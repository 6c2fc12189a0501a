// The bridge's memory over many requests: REQUESTS (default 1,000,000) requests of all
// eight types in turn through HandleBridgeMessage, as a page sends them (an alarm
// photo saved, listed, read and deleted; an image saved; the three authentication
// requests). It prints the process's resident memory and the heap in use at every
// tenth, and fails when the heap in use after the first tenth (caches and the
// allocator warmed up) grows by more than MAX_GROWTH_KB (default 256) by the end: a
// bridge that kept anything per request would grow with every one.
//   bridge_memory_soak [REQUESTS [MAX_GROWTH_KB]]
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/UWebViewBridge.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

constexpr int kTypes = 8;
// Saved images are cleared this often, as a user empties the folder: the names of
// one album run out after 10,000.
constexpr long kImagesKept = 1000;

size_t HeapInUse() { return mallinfo2().uordblks; }

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

std::string Request(long index) {
  const std::string id = std::to_string(index);
  const std::string png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
  switch (index % kTypes) {
    case 0:
      return R"({"type":"alarm_photo_save","requestId":")" + id + R"(","photoData":")" + png +
             R"(","alarmId":"A)" + id + R"(","deviceId":"D7","mimetype":"image/png","timestamp":1772721012000})";
    case 1:
      return R"({"type":"alarm_photo_list","requestId":")" + id + R"(","deviceId":"D7"})";
    case 2:
      return R"({"type":"alarm_photo_get","requestId":")" + id + R"(","alarmId":"A)" + std::to_string(index - 2) +
             R"(","deviceId":"D7"})";
    case 3:
      return R"({"type":"alarm_photo_delete","requestId":")" + id + R"(","alarmId":"A)" +
             std::to_string(index - 3) + R"(","deviceId":"D7"})";
    case 4:
      return R"({"type":"image_save","requestId":")" + id + R"(","imageData":")" + png + R"(","fileName":"soak.png"})";
    case 5:
      return R"({"type":"auth_seed_request","requestId":")" + id + R"("})";
    case 6: {
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
      return R"({"type":"auth_challenge","Webdata":{"challenge":{"timestamp":")" + std::to_string(now) +
             R"(","random":"r)" + id + R"("},"clientType":"pc","identifier":"soak"}})";
    }
    default:
      return R"({"type":"generate_token","requestId":")" + id + R"(","identifier":"soak)" + id + R"("})";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long requests = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long maxGrowthKb = argc > 2 ? std::atol(argv[2]) : 256;
  if (requests < 10 * kTypes) {
    std::fprintf(stderr, "usage: %s [REQUESTS (at least %d) [MAX_GROWTH_KB]]\n", argv[0], 10 * kTypes);
    return 2;
  }
  char pattern[] = "/tmp/pellokin-soak-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "app");
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, (root / "Pictures").string());
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, (root / "data").string());
  Platform::SetExecutableFolderOverride((root / "app").string());
  Platform::SetDebugOutputSink([](const std::string&) {});

  const long tenth = requests / 10;
  size_t heapWarm = 0;
  long unhandled = 0;
  const auto start = std::chrono::steady_clock::now();
  std::printf("%10s %12s %14s %8s\n", "requests", "rss_kb", "heap_in_use_b", "seconds");
  for (long i = 0; i < requests; ++i) {
    std::string reply;
    if (!HandleBridgeMessage(Request(i), reply)) ++unhandled;
    if (i % (kImagesKept * kTypes) == kImagesKept * kTypes - 1) {
      std::error_code ignored;
      std::filesystem::remove_all(root / "Pictures", ignored);
    }
    if ((i + 1) % tenth == 0) {
      const size_t heap = HeapInUse();
      if (i + 1 == tenth) heapWarm = heap;
      std::printf("%10ld %12zu %14zu %8.1f\n", i + 1, ResidentBytes() / 1024, heap,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      std::fflush(stdout);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  const long growth = static_cast<long>(HeapInUse()) - static_cast<long>(heapWarm);
  std::printf("heap in use after the first tenth: %+ld bytes by the end; %ld requests not handled\n", growth, unhandled);
  if (unhandled > 0 || growth > maxGrowthKb * 1024) {
    std::printf("FAIL: the bridge %s\n", unhandled > 0 ? "left requests unhandled" : "keeps memory per request");
    return 1;
  }
  return 0;
}
