// A target for testing fuzz/run-fuzzer.sh: it crashes on any input that starts with
// "PELLOKIN", and its byte-by-byte comparison gives the fuzzer new coverage to keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr char kCrash[] = "PELLOKIN";
  for (size_t i = 0; i + 1 < sizeof kCrash; ++i)
    if (i >= size || data[i] != static_cast<uint8_t>(kCrash[i])) return 0;
  std::abort();
}
