// LoadFromResource of a realistic front end (about 5 MB unpacked in 300 files, text
// and images mixed), against the floor measured in the same run: PBKDF2-HMAC-SHA-256
// with 120000 iterations, AES-256-CBC decryption of the same ciphertext and
// inflating (or copying) every member into a kept buffer, each with the library
// calls directly. The figure to report is BM_LoadVsFloor's ratio_median (with
// ratio_p10 and ratio_p90): the two run in turn and each pair gives a ratio, which
// holds on a shared machine where separate runs drift apart.
// Also reports the heap the loaded bundle holds against the bytes of its files.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "bench/PairedRatio.h"
#include "bundle/UWebAppBundle.h"
#include "bundle/ZipReader.h"
#include "common/Sha256.h"
#include "platform/VirtualOrigin.h"
#include "tests/bundle/BundleTestSupport.h"

namespace {

using namespace BundleTesting;

struct TFixture {
  std::vector<TZipMember> Members;
  TZipLayout Layout;
  size_t CentralOffset = 0;
  size_t UnpackedBytes = 0;
  TTestResource Resource{{}, {}};

  TFixture() {
    std::mt19937 random(7);
    static const char* const kWords[] = {"function", "return", "const", "let", "this", "value", "state",
                                         "render",   "props",  "=>",    "{",   "}",    "(",     ")",
                                         "div",      "class",  "color", "px",  ";",    "import"};
    // 200 text files (scripts, styles, pages) of 4 to 26 KB, 100 images of about 20 KB.
    for (int i = 0; i < 200; ++i) {
      std::string text;
      const size_t length = 4096 + random() % 22528;
      while (text.size() < length) {
        text += kWords[random() % 20];
        text += (random() % 8 == 0) ? "\n" : " ";
      }
      static const char* const kExtensions[] = {".js", ".css", ".html", ".json"};
      Members.push_back({"assets/text/file" + std::to_string(i) + kExtensions[i % 4], text, true});
    }
    for (int i = 0; i < 100; ++i) {
      std::string image(12288 + random() % 16384, '\0');
      for (char& c : image) c = static_cast<char>(random());
      Members.push_back({"assets/img/picture" + std::to_string(i) + ".png", image, false});
    }
    Members.push_back({"index.html", "<!doctype html><html></html>", true});
    for (const TZipMember& m : Members) UnpackedBytes += m.Content.size();
    const TBytes archive = BuildZip(Members);
    Layout = LayoutOf(Members);
    CentralOffset = Layout.CentralHeaders.front();
    Resource = TTestResource(Encipher(archive, {}), {});
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// One load of the bundle; false when it holds the wrong files. heapLoaded: the heap in
// use while the bundle is alive, against heapBefore.
bool LoadOnce(TFixture& fixture, size_t heapBefore, size_t& heapLoaded) {
  TWebAppBundle bundle([](const std::string&) {}, fixture.Resource.Source());
  bundle.LoadFromResource();
  heapLoaded = HeapInUse() - heapBefore;
  return bundle.FileCount() == fixture.Members.size();
}

void BM_LoadFromResource(benchmark::State& state) {
  TFixture& fixture = Fixture();
  const size_t heapBefore = HeapInUse();
  size_t heapLoaded = 0;
  for (auto _ : state) {
    if (!LoadOnce(fixture, heapBefore, heapLoaded)) state.SkipWithError("wrong file count");
  }
  state.counters["files"] = static_cast<double>(fixture.Members.size());
  state.counters["unpacked_MB"] = static_cast<double>(fixture.UnpackedBytes) / 1e6;
  state.counters["cipher_MB"] = static_cast<double>(fixture.Resource.Cipher().size()) / 1e6;
  state.counters["heap_held_MB"] = static_cast<double>(heapLoaded) / 1e6;
}

// The floor's inputs: the settings' salt and vector as bytes.
struct TFloorInputs {
  TTestSettings Settings;
  std::vector<uint8_t> Salt;
  std::vector<uint8_t> Iv;
  TFloorInputs() {
    for (size_t i = 0; i < 32; i += 2) {
      Salt.push_back(static_cast<uint8_t>(std::stoul(Settings.SaltHex.substr(i, 2), nullptr, 16)));
      Iv.push_back(static_cast<uint8_t>(std::stoul(Settings.IvHex.substr(i, 2), nullptr, 16)));
    }
  }
};

// One pass of the floor; false when a library call fails.
bool FloorOnce(TFixture& fixture, const TFloorInputs& inputs) {
  const TBytes& cipher = fixture.Resource.Cipher();
  const TTestSettings& settings = inputs.Settings;
  bool ok = true;
  unsigned char key[32];
  PKCS5_PBKDF2_HMAC(settings.PassPhrase.data(), static_cast<int>(settings.PassPhrase.size()), inputs.Salt.data(),
                    static_cast<int>(inputs.Salt.size()), 120000, EVP_sha256(), 32, key);

  std::vector<uint8_t> archive(cipher.size());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int written = 0, last = 0;
  EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, inputs.Iv.data());
  EVP_DecryptUpdate(ctx, archive.data(), &written, cipher.data(), static_cast<int>(cipher.size()));
  if (EVP_DecryptFinal_ex(ctx, archive.data() + written, &last) != 1) ok = false;
  EVP_CIPHER_CTX_free(ctx);
  archive.resize(static_cast<size_t>(written + last));

  // The files are kept, as a load must keep them.
  std::vector<std::vector<uint8_t>> files;
  files.reserve(fixture.Members.size());
  for (size_t i = 0; i < fixture.Members.size(); ++i) {
    const TZipMember& member = fixture.Members[i];
    const size_t begin = fixture.Layout.Data[i];
    const size_t end = i + 1 < fixture.Members.size() ? fixture.Layout.LocalHeaders[i + 1] : fixture.CentralOffset;
    std::vector<uint8_t> content(member.Content.size());
    if (!member.Deflate) {
      std::copy(archive.begin() + static_cast<std::ptrdiff_t>(begin), archive.begin() + static_cast<std::ptrdiff_t>(end), content.begin());
    } else {
      z_stream stream{};
      inflateInit2(&stream, -MAX_WBITS);
      stream.next_in = archive.data() + begin;
      stream.avail_in = static_cast<uInt>(end - begin);
      stream.next_out = content.data();
      stream.avail_out = static_cast<uInt>(content.size());
      if (inflate(&stream, Z_FINISH) != Z_STREAM_END) ok = false;
      inflateEnd(&stream);
    }
    files.push_back(std::move(content));
  }
  benchmark::DoNotOptimize(files.data());
  return ok;
}

void BM_LoadFloor(benchmark::State& state) {
  TFixture& fixture = Fixture();
  const TFloorInputs inputs;
  for (auto _ : state) {
    if (!FloorOnce(fixture, inputs)) state.SkipWithError("floor");
  }
}

// The load and its floor in turn: the ratio of each pair, its median and spread.
void BM_LoadVsFloor(benchmark::State& state) {
  TFixture& fixture = Fixture();
  const TFloorInputs inputs;
  const size_t heapBefore = HeapInUse();
  size_t heapLoaded = 0;
  bool ok = true;
  RunPairedRatio(
      state, [&] { ok = LoadOnce(fixture, heapBefore, heapLoaded) && ok; },
      [&] { ok = FloorOnce(fixture, inputs) && ok; });
  if (!ok) state.SkipWithError("a load or the floor failed");
}

// The parts of the load beyond the floor, to see where the difference goes.
void BM_PartDigest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Sha256Hex(Fixture().Resource.Cipher()));
}

void BM_PartUnpack(benchmark::State& state) {
  const TBytes archive = BuildZip(Fixture().Members);
  for (auto _ : state) {
    TZipReader reader(archive);
    std::vector<std::vector<uint8_t>> files;
    for (size_t i = 0; i < reader.EntryCount(); ++i) files.push_back(reader.ReadEntry(i));
    benchmark::DoNotOptimize(files.data());
  }
}

}  // namespace

BENCHMARK(BM_PartDigest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartUnpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromResource)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadVsFloor)->Iterations(PairedRatio::Pairs(40))->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
