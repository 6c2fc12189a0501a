// alarm_photo_list on a folder of 10,000 photos, through the whole bridge, against the
// floor measured in the same run on the same folder: a bare listing with one stat per
// file. The figure to report is BM_AlarmPhotoListVsFloor's ratio_median (ratio_p10,
// ratio_p90): the two in turn, a ratio per pair.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/PairedRatio.h"
#include "bridge/UWebViewBridge.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace {

constexpr int kPhotos = 10000;

struct TFixture {
  std::string Root;
  std::string Folder;

  TFixture() {
    char pattern[] = "/tmp/pellokin-bench-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr) std::abort();
    Root = root;
    Platform::SetExecutableFolderOverride(Root);
    Platform::SetDebugOutputSink([](const std::string&) {});
    Folder = std::string(root) + "/alarm_photos";
    if (mkdir(Folder.c_str(), 0700) != 0) std::abort();
    // Photo-like names of a few alarms and devices; a few kilobytes each.
    const std::string bytes(4096, 'p');
    for (int i = 0; i < kPhotos; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "/ALM%05d_DEV%02d_20260305_%06d.jpg", i, i % 16, i);
      FILE* file = std::fopen((Folder + name).c_str(), "wb");
      if (file == nullptr) std::abort();
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }
  ~TFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BareListingWithStat(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  int64_t total = 0;
  while (const dirent* entry = readdir(dir)) {
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) total += info.st_size;
  }
  closedir(dir);
  benchmark::DoNotOptimize(total);
}

void BM_BareListingWithStat(benchmark::State& state) {
  const std::string& folder = Fixture().Folder;
  for (auto _ : state) BareListingWithStat(folder);
  state.SetItemsProcessed(state.iterations() * kPhotos);
}

// The platform listing alone (names, sizes, times gathered), to see where the time goes.
void BM_PlatformListFiles(benchmark::State& state) {
  const std::string& folder = Fixture().Folder;
  for (auto _ : state) benchmark::DoNotOptimize(Platform::ListFiles(folder));
  state.SetItemsProcessed(state.iterations() * kPhotos);
}

void BM_AlarmPhotoListThroughBridge(benchmark::State& state) {
  Fixture();
  const std::string message = state.range(0) == 0 ? R"({"type":"alarm_photo_list","requestId":"bench"})"
                                                  : R"({"type":"alarm_photo_list","requestId":"bench","deviceId":"DEV03"})";
  size_t replyBytes = 0;
  for (auto _ : state) {
    std::string reply;
    if (!HandleBridgeMessage(message, reply)) state.SkipWithError("not handled");
    replyBytes = reply.size();
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations() * kPhotos);
  state.counters["reply_bytes"] = static_cast<double>(replyBytes);
}

// Every photo listed through the bridge and the bare listing in turn: the ratio of each
// pair, its median and spread.
void BM_AlarmPhotoListVsFloor(benchmark::State& state) {
  const std::string& folder = Fixture().Folder;
  const std::string message = R"({"type":"alarm_photo_list","requestId":"bench"})";
  bool handled = true;
  RunPairedRatio(
      state,
      [&] {
        std::string reply;
        handled = HandleBridgeMessage(message, reply) && handled;
        benchmark::DoNotOptimize(reply);
      },
      [&] { BareListingWithStat(folder); });
  if (!handled) state.SkipWithError("not handled");
}

BENCHMARK(BM_BareListingWithStat)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlatformListFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Argument 0: every photo listed; 1: filtered to one device (one photo in 16).
BENCHMARK(BM_AlarmPhotoListThroughBridge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AlarmPhotoListVsFloor)->Iterations(PairedRatio::Pairs(60))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
