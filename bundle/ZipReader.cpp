/*
 * Lists the entries of a ZIP archive in memory and unpacks single members on request. The
 * constructor finds the end record from the back of the archive, then walks the central directory
 * once and keeps each entry's method, sizes, CRC and local offset. ReadEntry follows that offset
 * later and takes only the start of the data from the local header; sizes and CRC come from the
 * central directory. Damage and unsupported features leave as TZipError through Fail.
 */
#include "bundle/ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "common/TextUtil.h"

namespace {

constexpr uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndOfCentralDirectorySize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kZip64LocatorSize = 20;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
// Deflate cannot expand data by more than about 1032:1; a member that claims more
// than that is lying, and believing it would allocate without bound.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Little-endian and without a bounds check: callers must first make sure that the bytes from `at`
// on lie inside the range.
uint16_t Read16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// True when [offset, offset + size) lies inside a range of `limit` bytes.
bool Fits(uint64_t offset, uint64_t size, uint64_t limit) { return offset <= limit && size <= limit - offset; }

[[noreturn]] void Fail(const std::string& message) { throw TZipError("ZIP: " + message); }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The end-of-central-directory record: the last signature whose comment ends
// exactly at the end of the archive.
size_t FindEndOfCentralDirectory(std::span<const uint8_t> archive) {
  if (archive.size() < kEndOfCentralDirectorySize) Fail("not an archive (too short for a central directory)");
  const size_t last = archive.size() - kEndOfCentralDirectorySize;
  // The archive comment has a 16-bit length, so the record starts at most 65535 bytes before
  // `last`; a 100-byte archive is searched from offset 78 down to 0.
  const size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  // The test compares before it decrements, so `first` itself is tried and no wrapped index is
  // used: with last = 0 the body runs once, at offset 0.
  for (size_t at = last + 1; at-- > first;) {
    if (Read32(archive, at) == kEndOfCentralDirectorySignature &&
        at + kEndOfCentralDirectorySize + Read16(archive, at + 20) == archive.size())
      return at;
  }
  Fail("not an archive (no end of central directory record)");
}

// Expects `output` already sized to the declared length and accepts only a stream that ends
// exactly there.
void Inflate(std::span<const uint8_t> compressed, std::vector<uint8_t>& output, const std::string& name) {
  z_stream stream{};
  // Negative window bits select raw deflate, without the zlib header and checksum, as ZIP members
  // are stored; ReadEntry checks the CRC instead.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) Fail("cannot start inflating " + Quoted(name));
  uint8_t probe = 0;  // zlib wants an output buffer even when nothing may come out
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = output.empty() ? &probe : output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  int result = inflate(&stream, Z_FINISH);
  bool longer = false;
  if (result != Z_STREAM_END && stream.avail_out == 0) {
    // The declared size is full but the stream has not ended: see whether more comes.
    stream.next_out = &probe;
    // One spare byte tells the cases apart: if it gets filled, the member is longer than declared;
    // if the stream ends without touching it, the size was right.
    stream.avail_out = 1;
    result = inflate(&stream, Z_FINISH);
    longer = stream.avail_out == 0;
  }
  const uLong produced = stream.total_out;
  const std::string zlibMessage = stream.msg != nullptr ? std::string(" (") + stream.msg + ")" : "";
  // Released ahead of the checks below, because Fail throws and would leave the zlib state
  // allocated. The byte count and message are taken from the stream before that.
  inflateEnd(&stream);
  if (longer) Fail("member " + Quoted(name) + " is longer than its declared size");
  if (result == Z_DATA_ERROR || result == Z_NEED_DICT)
    Fail("member " + Quoted(name) + " has corrupt deflate data" + zlibMessage);
  if (result != Z_STREAM_END) Fail("member " + Quoted(name) + " is truncated");
  if (produced != output.size()) Fail("member " + Quoted(name) + " is shorter than its declared size");
}

}  // namespace

// Support is checked for all entries here, so a single encrypted or ZIP64 member rejects the whole
// archive, even if nobody would read it.
TZipReader::TZipReader(std::span<const uint8_t> archive) : FArchive(archive) {
  const size_t end = FindEndOfCentralDirectory(archive);
  // The ZIP64 locator stands directly before the end record; the first test keeps the subtraction
  // from wrapping when there is no room for one.
  if (end >= kZip64LocatorSize && Read32(archive, end - kZip64LocatorSize) == kZip64LocatorSignature)
    Fail("ZIP64 archives are not supported");
  const uint16_t disk = Read16(archive, end + 4);
  const uint16_t centralDisk = Read16(archive, end + 6);
  const uint16_t entriesOnDisk = Read16(archive, end + 8);
  const uint16_t entryCount = Read16(archive, end + 10);
  const uint32_t centralSize = Read32(archive, end + 12);
  const uint32_t centralOffset = Read32(archive, end + 16);
  // A field with all bits set says that the real value stands in a ZIP64 record, so it must not be
  // used as a number.
  if (entryCount == 0xFFFF || centralSize == 0xFFFFFFFF || centralOffset == 0xFFFFFFFF)
    Fail("ZIP64 archives are not supported");
  if (disk != 0 || centralDisk != 0 || entriesOnDisk != entryCount) Fail("multi-disk archives are not supported");
  // Measured against `end`, not the archive size, so the directory cannot reach into the end
  // record. The subspan below and the one in ReadEntry rely on it.
  if (!Fits(centralOffset, centralSize, end)) Fail("central directory lies outside the archive");
  FCentralDirectoryOffset = centralOffset;

  const std::span<const uint8_t> directory = archive.subspan(centralOffset, centralSize);
  FEntries.reserve(entryCount);
  size_t at = 0;
  for (uint16_t i = 0; i < entryCount; ++i) {
    // Covers the fixed 46 bytes read below; the variable part gets its own check once its lengths
    // are known.
    if (!Fits(at, kCentralHeaderSize, directory.size()) || Read32(directory, at) != kCentralHeaderSignature)
      Fail("central directory entry " + std::to_string(i) + " is damaged or missing");
    const uint16_t flags = Read16(directory, at + 8);
    TEntry entry;
    entry.Method = Read16(directory, at + 10);
    entry.Crc32 = Read32(directory, at + 16);
    entry.CompressedSize = Read32(directory, at + 20);
    entry.UncompressedSize = Read32(directory, at + 24);
    const uint16_t nameLength = Read16(directory, at + 28);
    const uint16_t extraLength = Read16(directory, at + 30);
    const uint16_t commentLength = Read16(directory, at + 32);
    entry.LocalHeaderOffset = Read32(directory, at + 42);
    // The three 16-bit lengths add at most 196605, so the sum cannot overflow. A 10-byte name
    // without extra field or comment makes 56, and the next header is expected 56 bytes further
    // on.
    const size_t recordSize = kCentralHeaderSize + size_t{nameLength} + extraLength + commentLength;
    if (!Fits(at, recordSize, directory.size()))
      Fail("central directory entry " + std::to_string(i) + " runs past the directory");
    const auto* name = reinterpret_cast<const char*>(directory.data() + at + kCentralHeaderSize);
    entry.Name.assign(name, nameLength);
    if ((flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0)
      Fail("member " + Quoted(entry.Name) + " is encrypted");
    if (entry.CompressedSize == 0xFFFFFFFF || entry.UncompressedSize == 0xFFFFFFFF ||
        entry.LocalHeaderOffset == 0xFFFFFFFF)
      Fail("member " + Quoted(entry.Name) + " needs ZIP64, which is not supported");
    if (entry.Method != kMethodStored && entry.Method != kMethodDeflate)
      Fail("member " + Quoted(entry.Name) + " uses unsupported compression method " + std::to_string(entry.Method));
    // Must come before push_back: FEntries.size() is still this entry's index and the name has not
    // been moved away. For a repeated name try_emplace keeps the earlier index.
    FFirstByLowerName.try_emplace(LowerAscii(entry.Name), FEntries.size());
    FEntries.push_back(std::move(entry));
    at += recordSize;
  }
}

std::optional<size_t> TZipReader::FindEntry(std::string_view name) const {
  auto found = FFirstByLowerName.find(LowerAscii(name));
  if (found == FFirstByLowerName.end()) return std::nullopt;
  return found->second;
}

// An index out of range throws std::out_of_range, not TZipError.
std::vector<uint8_t> TZipReader::ReadEntry(size_t index) const {
  const TEntry& entry = FEntries.at(index);
  // Members lie before the central directory.
  const std::span<const uint8_t> members = FArchive.first(FCentralDirectoryOffset);
  const uint64_t local = entry.LocalHeaderOffset;
  if (!Fits(local, kLocalHeaderSize, members.size()) || Read32(members, local) != kLocalHeaderSignature)
    Fail("member " + Quoted(entry.Name) + " has no local header at its offset");
  // The local header has its own name and extra lengths, which may differ from the directory's, so
  // they are read again here. With the header at 0, a 10-byte name and 28 extra bytes, the data
  // starts at 68.
  const uint64_t dataOffset = local + kLocalHeaderSize + Read16(members, local + 26) + Read16(members, local + 28);
  if (!Fits(dataOffset, entry.CompressedSize, members.size()))
    Fail("member " + Quoted(entry.Name) + " is truncated (its data runs past the archive)");
  const std::span<const uint8_t> data = members.subspan(dataOffset, entry.CompressedSize);

  std::vector<uint8_t> content;
  if (entry.Method == kMethodStored) {
    if (entry.CompressedSize != entry.UncompressedSize)
      Fail("stored member " + Quoted(entry.Name) + " has differing sizes");
    content.assign(data.begin(), data.end());
  } else {
    // Tested before the resize, so a false size costs no memory. Two compressed bytes allow up to
    // 3 * 1032 = 3096; the 64-bit product cannot wrap.
    if (entry.UncompressedSize > (uint64_t{entry.CompressedSize} + 1) * kMaxDeflateRatio)
      Fail("member " + Quoted(entry.Name) + " claims more bytes than its data can hold");
    content.resize(entry.UncompressedSize);
    Inflate(data, content, entry.Name);
  }
  // Checks both methods alike; an empty member gives a CRC of 0.
  if (crc32_z(0, content.data(), content.size()) != entry.Crc32)
    Fail("member " + Quoted(entry.Name) + " fails its CRC-32 check");
  return content;
}
