// Any bytes as a deciphered bundle archive: the reader either reads every member
// or refuses with a TZipError; it must never crash, read out of bounds or allocate
// without bound.
#include <cstdint>
#include <cstdlib>

#include "bundle/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TZipReader reader(std::span<const uint8_t>(data, size));
    for (size_t i = 0; i < reader.EntryCount(); ++i) {
      const std::optional<size_t> first = reader.FindEntry(reader.EntryName(i));
      if (!first || *first > i) std::abort();  // an entry always finds itself or an earlier one
      try {
        reader.ReadEntry(i);
      } catch (const TZipError&) {
        // a damaged member; the next one may still be readable
      }
    }
  } catch (const TZipError&) {
  }
  return 0;
}
