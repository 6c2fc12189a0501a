// image_save of a 4 MB PNG sent as a data URL, through the whole bridge, against the
// floor measured in the same run: parsing the same text with the JSON library, the
// Base64 decode and one plain file write. The figure to report is
// BM_ImageSaveVsFloor's ratio_median (ratio_p10, ratio_p90): the two in turn, a ratio
// per pair.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/PairedRatio.h"
#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "common/Base64.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

struct TFixture {
  std::string Folder;
  std::string Message;

  TFixture() {
    char pattern[] = "/tmp/pellokin-bench-XXXXXX";
    Folder = mkdtemp(pattern);
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, Folder + "/Pictures");
    Platform::SetDebugOutputSink([](const std::string&) {});
    // A PNG-sized payload of incompressible bytes behind a real PNG signature.
    std::vector<uint8_t> png(4 * 1024 * 1024);
    std::mt19937 random(1);
    for (auto& b : png) b = static_cast<uint8_t>(random());
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(std::begin(signature), std::end(signature), png.begin());
    Message = R"({"type":"image_save","requestId":"bench","fileName":"bench.png","imageData":"data:image/png;base64,)" +
              Base64Encode(png) + "\"}";
  }
  ~TFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

bool SaveThroughBridge(const std::string& message) {
  std::string reply;
  const bool handled = HandleBridgeMessage(message, reply);
  benchmark::DoNotOptimize(reply);
  return handled;
}

void SaveFloor(const std::string& message, const std::string& path) {
  TJsonDocument document;
  ParseJson(message, document);
  const TJsonValue& data = document["imageData"];
  std::string_view text(data.GetString(), data.GetStringLength());
  text.remove_prefix(text.find(',') + 1);
  const std::vector<uint8_t> bytes = Base64DecodeLenient(text);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void BM_ImageSaveThroughBridge(benchmark::State& state) {
  const std::string& message = Fixture().Message;
  for (auto _ : state) {
    if (!SaveThroughBridge(message)) state.SkipWithError("not handled");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void BM_ImageSaveFloor(benchmark::State& state) {
  const std::string& message = Fixture().Message;
  const std::string path = Fixture().Folder + "/floor.png";
  for (auto _ : state) SaveFloor(message, path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

// The save and its floor in turn: the ratio of each pair, its median and spread.
void BM_ImageSaveVsFloor(benchmark::State& state) {
  const std::string& message = Fixture().Message;
  const std::string path = Fixture().Folder + "/floor.png";
  bool handled = true;
  RunPairedRatio(
      state, [&] { handled = SaveThroughBridge(message) && handled; }, [&] { SaveFloor(message, path); });
  if (!handled) state.SkipWithError("not handled");
}

BENCHMARK(BM_ImageSaveFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImageSaveThroughBridge)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImageSaveVsFloor)->Iterations(PairedRatio::Pairs(60))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
