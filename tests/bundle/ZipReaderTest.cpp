/*
 * Packs a small fixed set of members into an archive in memory and reads it back through
 * TZipReader, checking order, content and name lookup. The refusal test then takes the same
 * archive, overwrites chosen header fields or data bytes at offsets from the layout helper, and
 * expects a TZipError whose text names the problem. Members are addressed by index throughout, so
 * their order and content are part of what the tests rely on.
 */
#include "bundle/ZipReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/bundle/BundleTestSupport.h"

namespace {

using namespace BundleTesting;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Writes the low byte first, as ZIP stores its numbers: 0x1234 becomes 34 12. The caller must keep
// at + 1 inside the buffer, since operator[] checks nothing.
void Set16(TBytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
// Low half first, so 0x00FFFFFF is stored as FF FF FF 00.
void Set32(TBytes& bytes, size_t at, uint32_t value) {
  Set16(bytes, at, static_cast<uint16_t>(value));
  Set16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// Positions matter. Members 0 and 3 differ only in letter case, which the lookup test needs; the
// damage cases use member 0 for deflate faults and member 1 for stored ones, and take 3000 as the
// unpacked length of member 0.
const std::vector<TZipMember> kMembers = {
    {"index.html", std::string(3000, 'h'), true},
    {"img/Logo.PNG", "\x89PNG raw bytes", false},
    {"empty.txt", "", true},
    {"INDEX.HTML", "second", false},
};

TEST(ZipReaderTest, ReadsStoredAndDeflateMembersInArchiveOrder) {
  const TBytes archive = BuildZip(kMembers);
  TZipReader reader(archive);
  ASSERT_EQ(reader.EntryCount(), kMembers.size());
  for (size_t i = 0; i < kMembers.size(); ++i) {
    EXPECT_EQ(reader.EntryName(i), kMembers[i].Name);
    EXPECT_EQ(Text(reader.ReadEntry(i)), kMembers[i].Content) << kMembers[i].Name;
  }
}

TEST(ZipReaderTest, FindsTheFirstEntryWhoseNameMatchesWithoutRegardToCase) {
  const TBytes archive = BuildZip(kMembers);
  TZipReader reader(archive);
  EXPECT_EQ(reader.FindEntry("Index.Html"), 0u);
  // Spelled exactly as entry 3, yet entry 0 wins: an exact match gets no preference over an
  // earlier one.
  EXPECT_EQ(reader.FindEntry("INDEX.HTML"), 0u);
  EXPECT_EQ(reader.FindEntry("img/logo.png"), 1u);
  // A backslash does not stand in for the slash of the stored name.
  EXPECT_EQ(reader.FindEntry("img\\logo.png"), std::nullopt);
  EXPECT_EQ(reader.FindEntry("missing"), std::nullopt);
}

TEST(ZipReaderTest, AnEmptyArchiveHasNoEntries) {
  const TBytes archive = BuildZip({});
  EXPECT_EQ(TZipReader(archive).EntryCount(), 0u);
}

// Each case damages a good archive; the reader must refuse it with a message
// that says what is wrong, either when opening or when reading the members.
TEST(ZipReaderTest, RefusesDamagedOrUnsupportedArchives) {
  // Offsets are taken from the undamaged members. They hold for each case because the loop builds
  // its archive from the same kMembers.
  const TZipLayout layout = LayoutOf(kMembers);
  struct TCase {
    const char* Name;
    std::function<void(TBytes&)> Damage;
    const char* Message;
  };
  // In a central header the offsets used are 8 flags, 10 method, 20 packed size, 24 unpacked size,
  // 28 name length and 42 local header position; in the end record 4 is the disk number, 8 and 10
  // the entry counts and 16 the directory position. Both counts are changed together, so that they
  // still agree with each other. Declared sizes of 2999 and 3001 sit one byte either side of the
  // real 3000.
  const std::vector<TCase> cases = {
      {"empty input", [](TBytes& a) { a.clear(); }, "too short"},
      {"no end record", [](TBytes& a) { a.resize(a.size() - 1); }, "no end of central directory"},
      {"cut before the directory", [&](TBytes& a) { a.erase(a.begin() + 10, a.begin() + 40); }, "outside the archive"},
      {"encrypted member", [&](TBytes& a) { Set16(a, layout.CentralHeaders[1] + 8, 1); }, "encrypted"},
      {"unknown method", [&](TBytes& a) { Set16(a, layout.CentralHeaders[1] + 10, 12); }, "compression method 12"},
      {"ZIP64 sizes", [&](TBytes& a) { Set32(a, layout.CentralHeaders[0] + 24, 0xFFFFFFFF); }, "ZIP64"},
      {"ZIP64 entry count", [&](TBytes& a) { Set16(a, layout.EndRecord + 10, 0xFFFF); Set16(a, layout.EndRecord + 8, 0xFFFF); }, "ZIP64"},
      {"more entries claimed", [&](TBytes& a) { Set16(a, layout.EndRecord + 10, 5); Set16(a, layout.EndRecord + 8, 5); }, "damaged or missing"},
      {"multi-disk", [&](TBytes& a) { Set16(a, layout.EndRecord + 4, 1); }, "multi-disk"},
      {"directory offset out of range", [&](TBytes& a) { Set32(a, layout.EndRecord + 16, 0x7FFFFFFF); }, "outside the archive"},
      {"name runs past directory", [&](TBytes& a) { Set16(a, layout.CentralHeaders[3] + 28, 4000); }, "runs past"},
      {"local header offset out of range", [&](TBytes& a) { Set32(a, layout.CentralHeaders[2] + 42, 0x00FFFFFF); }, "no local header"},
      {"local header overwritten", [&](TBytes& a) { a[layout.LocalHeaders[1]] = 'X'; }, "no local header"},
      {"data past the archive", [&](TBytes& a) { Set32(a, layout.CentralHeaders[1] + 20, 0x00FFFFFF); }, "truncated"},
      {"stored sizes differ", [&](TBytes& a) { Set32(a, layout.CentralHeaders[1] + 24, 3); }, "differing sizes"},
      {"longer than it claims", [&](TBytes& a) { Set32(a, layout.CentralHeaders[0] + 24, 2999); }, "longer than its declared size"},
      {"shorter than it claims", [&](TBytes& a) { Set32(a, layout.CentralHeaders[0] + 24, 3001); }, "shorter than its declared size"},
      {"claims more than deflate can hold", [&](TBytes& a) { Set32(a, layout.CentralHeaders[0] + 24, 0x7FFFFFFF); }, "claims more bytes"},
      {"corrupt deflate data", [&](TBytes& a) { a[layout.Data[0]] = 0xFF; }, "deflate"},
      {"CRC mismatch", [&](TBytes& a) { a[layout.Data[1] + 2] ^= 0x01; }, "CRC-32"},
  };
  for (const TCase& c : cases) {
    TBytes archive = BuildZip(kMembers);
    c.Damage(archive);
    // Opening and reading share one try block, because some damage shows in the directory and some
    // only when a member is unpacked.
    try {
      TZipReader reader(archive);
      for (size_t i = 0; i < reader.EntryCount(); ++i) reader.ReadEntry(i);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const TZipError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << c.Name << ": " << error.what();
    }
  }
}

}  // namespace
