// What a page may put into the picture stores: pictures up to 32 MiB decoded, and per
// store (an album, the alarm photo folder) a number of files and bytes. The store limits
// are lowered for the tests; a refused save answers ok false, names the limit, and
// leaves everything stored as it was.
#include <gtest/gtest.h>

#include <string>

#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "common/Base64.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "providers/ImageData.h"
#include "providers/StoreLimits.h"
#include "tests/support/AlarmPhotoFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ListTree;
using TestSupport::ReadText;

// The limits of a test, put back afterwards.
class TLoweredLimits {
 public:
  // The initializer copies the current limits before the body overwrites them. StoreLimits() gives
  // access to one shared value, so the new limits reach the code under test, not just this object.
  TLoweredLimits(uint64_t files, uint64_t bytes) : FSaved(StoreLimits()) { StoreLimits() = {files, bytes}; }
  // Runs on every way out of the test, including the early return of a failed ASSERT, so lowered
  // limits never leak into later tests.
  ~TLoweredLimits() { StoreLimits() = FSaved; }

 private:
  TStoreLimits FSaved;
};

// The length is passed along, so zero bytes inside the string are encoded too.
std::string Base64Of(const std::string& bytes) {
  return Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ImageData, DecodedSizeIsKnownWithoutDecoding) {
  for (const char* text : {"", "QQ", "QUI", "QUJD", "QU JD\r\nRA==", "data:,QUJDRA", "Q", "!!"}) {
    std::string_view payload(text);
    // The size function gets only the payload, so a prefix up to the first comma is cut here.
    // "data:,QUJDRA" leaves six characters, 36 bits, which hold 4 whole bytes.
    if (const size_t comma = payload.find(','); comma != std::string_view::npos) payload.remove_prefix(comma + 1);
    EXPECT_EQ(Base64DecodedSizeLenient(payload), Base64DecodeLenient(payload).size()) << text;
  }
}

TEST(ImageData, DecodingOverTheTextGivesTheSameBytes) {
  for (const char* text : {"", "QQ", "QUI", "QUJD", "QU JD\r\nRA==", "!!", "iVBORw0K\r\nGgo=", "/+/+AAEC"}) {
    std::string buffer(text);
    // Must come before the in-place call, which overwrites the text in this buffer.
    const std::vector<uint8_t> expected = Base64DecodeLenient(buffer);
    // The decoded bytes land at the front of the buffer and the returned count cuts off what is
    // left of the text, so "QUJD" shrinks from 4 characters to 3 bytes.
    buffer.resize(Base64DecodeLenientInPlace(buffer.data(), buffer.size()));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.end()), expected) << text;
  }
}

TEST(ImageData, ACallersMessageIsNotChangedByTheDecodingInPlace) {
  const std::string message = R"({"type":"image_save","requestId":"r","imageData":"data:,QUJD","fileName":"a.png"})";
  // A string of its own, so a write into the characters of message would not show up here and the
  // comparison below would catch it.
  const std::string copy = message;
  TestSupport::TTempFolder temp;
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, temp.Join("Pictures"));
  std::string reply;
  EXPECT_TRUE(HandleBridgeMessage(message, reply));
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, std::nullopt);
  EXPECT_EQ(message, copy);
  EXPECT_EQ(ReadText(Platform::JoinPath(temp.Join("Pictures"), "Screenshots/a.png")), "ABC");
}

TEST(ImageData, APictureOverTheLimitIsRefusedNamingIt) {
  // 32 MiB exactly passes, one byte more does not; skipped characters count for nothing.
  std::string over((kMaxDecodedImageBytes * 8 + 5) / 6, 'A');
  // 33554432 bytes need 44739243 characters: 268435458 bits, two more than needed and too few for
  // another byte. The character added below makes 268435464 bits, exactly 33554433 bytes.
  ASSERT_EQ(Base64DecodedSizeLenient(over), kMaxDecodedImageBytes);
  EXPECT_NO_THROW(CheckDecodedImageSize(over + "\r\n===="));
  over += "A";  // one more byte
  try {
    CheckDecodedImageSize("data:image/png;base64," + over);
    // Reached only when the check does not throw; without it a missing refusal would pass
    // silently.
    FAIL() << "no refusal";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("32 MiB"), std::string::npos) << e.what();
  }
}

// Points Pictures at a subfolder that SetUp does not create, so a test can see whatever a save
// makes there or beside it.
class ImageSaveLimits : public ::testing::Test {
 protected:
  void SetUp() override { Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, FTemp.Join("Pictures")); }
  void TearDown() override { Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, std::nullopt); }
  // The album used when a message has no albumName, as in the messages sent here.
  std::string Album() const { return Platform::JoinPath(FTemp.Join("Pictures"), "Screenshots"); }

  // The "data:," prefix keeps imageData non-empty even for empty bytes, so such a save writes an
  // empty file instead of being refused for lack of data. fileName is inserted unescaped and must
  // need no JSON escaping.
  static TJsonDocument Save(const std::string& fileName, const std::string& bytes) {
    std::string reply;
    EXPECT_TRUE(HandleBridgeMessage(R"({"type":"image_save","requestId":"r","imageData":"data:,)" + Base64Of(bytes) +
                                        R"(","fileName":")" + fileName + R"("})",
                                    reply));
    TJsonDocument document;
    EXPECT_TRUE(ParseJson(reply, document)) << reply;
    return document;
  }

  TestSupport::TTempFolder FTemp;
};

TEST_F(ImageSaveLimits, AnOversizedPictureWritesNothingNotEvenTheAlbum) {
  std::string reply;
  // Whole groups of four: 11184810 * 4 + 4 = 44739244 characters decode to 33554433 bytes, one
  // over the limit.
  const std::string data = "data:image/png;base64," + std::string(kMaxDecodedImageBytes / 3 * 4 + 4, 'A');
  ASSERT_TRUE(HandleBridgeMessage(R"({"type":"image_save","requestId":"r","imageData":")" + data + R"("})", reply));
  TJsonDocument document;
  ASSERT_TRUE(ParseJson(reply, document));
  EXPECT_EQ(GetJsonString(document, "ok", ""), "false");
  EXPECT_NE(GetJsonString(document, "error", "").find("32 MiB"), std::string::npos);
  EXPECT_TRUE(ListTree(FTemp.Path()).empty());
}

TEST_F(ImageSaveLimits, AFullAlbumRefusesAndKeepsWhatItHolds) {
  // Needs a name: an unnamed temporary would put the old limits back at the end of this statement.
  const TLoweredLimits limits(3, 10);
  // Each row: file name, bytes, whether the save is taken (the album holds what the
  // rows before it left).
  const struct {
    const char* Name;
    std::string Bytes;
    bool Taken;
  } rows[] = {
      {"a.png", "1234", true},      // 1 file, 4 bytes
      {"b.png", "12345", true},     // 2 files, 9 bytes
      {"c.png", "12", false},       // would be 11 bytes
      {"b.png", "123456", true},    // replaces b: 2 files, 10 bytes
      {"c.png", "", true},          // 3 files, 10 bytes
      {"d.png", "", false},         // a fourth file
      {"a.png", "12345", false},    // replacing a would make 11 bytes
  };
  // The rows build on each other, so their order matters. Both limits may be reached exactly, and
  // a replaced file's old size is taken off first: b gives 9 - 5 + 6 = 10 and passes, a gives 10 -
  // 4 + 5 = 11 and does not.
  for (const auto& row : rows) {
    const TJsonDocument reply = Save(row.Name, row.Bytes);
    EXPECT_EQ(GetJsonString(reply, "ok", ""), row.Taken ? "true" : "false") << row.Name << " " << row.Bytes;
    if (!row.Taken) {
      const std::string error = GetJsonString(reply, "error", "");
      // Both limits are named, whichever of the two was hit.
      EXPECT_NE(error.find("3 个文件"), std::string::npos) << error;
      EXPECT_NE(error.find("10 字节"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(ListTree(Album()), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  EXPECT_EQ(ReadText(Platform::JoinPath(Album(), "a.png")), "1234");
  EXPECT_EQ(ReadText(Platform::JoinPath(Album(), "b.png")), "123456");
}

TEST_F(ImageSaveLimits, TheDefaultsAreFiftyThousandFilesAndTwoGiB) {
  EXPECT_EQ(StoreLimits().MaxFiles, 50000u);
  // The shift is done in 64 bits because 2 << 30 does not fit a 32-bit int.
  EXPECT_EQ(StoreLimits().MaxBytes, uint64_t{2} << 30);
}

// TEST_F takes the suite's name from the fixture class, so this empty subclass gives these tests
// their own suite.
class AlarmPhotoLimits : public TestSupport::TAlarmPhotoFixture {};

TEST_F(AlarmPhotoLimits, AFullFolderRefusesAndKeepsWhatItHolds) {
  // Only the file count can refuse here: the three photos total 16 bytes, far below 100.
  const TLoweredLimits limits(2, 100);
  const std::string first = SaveAs("A", "D", Base64Of("first"), 0);
  const std::string second = SaveAs("B", "D", Base64Of("second"), 0);
  const TJsonDocument refused =
      SendParsed(R"({"type":"alarm_photo_save","photoData":")" + Base64Of("third") + R"(","alarmId":"C","deviceId":"D"})");
  EXPECT_EQ(GetJsonString(refused, "ok", ""), "false");
  EXPECT_NE(GetJsonString(refused, "error", "").find("2 个文件"), std::string::npos);
  // Replacing a photo of the same name is no new file.
  EXPECT_EQ(SaveAs("A", "D", Base64Of("FIRST"), 0), first);
  EXPECT_EQ(ListTree(Folder()).size(), 2u);
  EXPECT_EQ(ReadText(first), "FIRST");
  EXPECT_EQ(ReadText(second), "second");
}

TEST_F(AlarmPhotoLimits, AnOversizedPictureWritesNothingNotEvenTheFolder) {
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_save","photoData":")" +
                                         std::string(kMaxDecodedImageBytes / 3 * 4 + 4, 'A') + R"(","alarmId":"A"})");
  EXPECT_EQ(GetJsonString(reply, "ok", ""), "false");
  EXPECT_NE(GetJsonString(reply, "error", "").find("32 MiB"), std::string::npos);
  // Folder() only builds the path, while Photo() would create the folder and spoil this check. The
  // size must therefore be refused before the store makes its folder.
  EXPECT_FALSE(Platform::DirectoryExists(Folder()));
}

}  // namespace
