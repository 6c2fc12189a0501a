#pragma once
// Reads a ZIP archive held in memory: the central directory, stored and deflate
// members, CRC-32 verified. The bytes come from a deciphered resource but are
// treated as hostile: every offset and size is checked, and anything the reader
// does not support (encryption, ZIP64, multi-disk archives, other methods) fails
// with a TZipError that says what is wrong.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TZipReader {
 public:
  // Parses the central directory; the archive bytes must outlive the reader.
  explicit TZipReader(std::span<const uint8_t> archive);

  size_t EntryCount() const { return FEntries.size(); }
  // The entry's name as stored, in archive order.
  const std::string& EntryName(size_t index) const { return FEntries.at(index).Name; }
  // The first entry, in archive order, whose name equals `name` with the letters
  // A to Z compared without regard to case.
  std::optional<size_t> FindEntry(std::string_view name) const;
  // The entry's uncompressed bytes, CRC-32 verified.
  std::vector<uint8_t> ReadEntry(size_t index) const;

 private:
  struct TEntry {
    std::string Name;
    uint16_t Method = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint32_t LocalHeaderOffset = 0;
  };

  std::span<const uint8_t> FArchive;
  size_t FCentralDirectoryOffset = 0;
  std::vector<TEntry> FEntries;
  std::unordered_map<std::string, size_t> FFirstByLowerName;
};
