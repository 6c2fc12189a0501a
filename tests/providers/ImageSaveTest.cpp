#include <gtest/gtest.h>

#include <regex>

#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "common/DateFormat.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "providers/UImageSaveProvider.h"
#include "tests/support/TestSupport.h"

namespace {

using Platform::TKnownFolder;
using TestSupport::ListTree;
using TestSupport::ReadText;

// The Pictures folder is a "Pictures" folder inside a temporary folder, so a write that
// escapes it is still seen (and cleaned up).
class ImageSave : public ::testing::Test {
 protected:
  void SetUp() override { Platform::SetKnownFolderOverride(TKnownFolder::Pictures, Pictures()); }
  void TearDown() override { Platform::SetKnownFolderOverride(TKnownFolder::Pictures, std::nullopt); }

  std::string Pictures() const { return FTemp.Join("Pictures"); }
  std::string Album(const std::string& name = "Screenshots") const {
    return Platform::JoinPath(Pictures(), name);
  }

  // Sends an image_save through the bridge and returns the parsed reply.
  TJsonDocument Save(const std::string& members) {
    std::string reply;
    EXPECT_TRUE(HandleBridgeMessage(R"({"type":"image_save","requestId":"r1")" + members + "}", reply));
    TJsonDocument document;
    EXPECT_TRUE(ParseJson(reply, document)) << reply;
    FLastReply = reply;
    return document;
  }

  TestSupport::TTempFolder FTemp;
  std::string FLastReply;
};

TEST_F(ImageSave, WritesTheDecodedBytesAndAnswersWithPathAndFolder) {
  const TJsonDocument reply = Save(R"(,"imageData":"data:image/png;base64,iVBORw0K\r\nGgo=","fileName":"shot.png")");
  const std::string path = Platform::JoinPath(Album(), "shot.png");
  EXPECT_EQ(ReadText(path), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(GetJsonString(reply, "filePath", ""), path);
  EXPECT_EQ(GetJsonString(reply, "message", ""), "图片已保存到 " + Album());
  EXPECT_EQ(GetJsonString(reply, "ok", ""), "true");
  EXPECT_EQ(GetJsonString(reply, "success", ""), "true");
  EXPECT_EQ(FindJsonMember(reply, "fileName"), nullptr);
  EXPECT_EQ(FindJsonMember(reply, "error"), nullptr);
  EXPECT_EQ(FLastReply.rfind(R"({"type":"image_save_response","requestId":"r1","ok":true,"success":true,"filePath":)", 0),
            0u);
}

TEST_F(ImageSave, AlbumNameFallsBackToScreenshots) {
  for (const char* album : {"", R"(,"albumName":null)", R"(,"albumName":"")", R"(,"albumName":" \t ")"}) {
    const TJsonDocument reply = Save(std::string(R"(,"imageData":"QUJD","fileName":"f.png")") + album);
    EXPECT_EQ(GetJsonString(reply, "filePath", ""), Platform::JoinPath(Album(), "f.png")) << album;
  }
  EXPECT_EQ(ListTree(Pictures()), std::vector<std::string>{"Screenshots/f.png"});
}

TEST_F(ImageSave, NestedAlbumsAndTrimmedNamesStayInsidePictures) {
  Save(R"(,"imageData":"QUJD","fileName":"  trimmed.JPG  ","albumName":" Game/2026\\March ")");
  EXPECT_EQ(ListTree(Pictures()), std::vector<std::string>{"Game/2026/March/trimmed.JPG"});
}

TEST_F(ImageSave, GeneratesATimeNameWhenNoneIsGiven) {
  const TJsonDocument reply = Save(R"(,"imageData":"QUJD","fileName":"   ")");
  const std::string name = Platform::ExtractFileName(GetJsonString(reply, "filePath", ""));
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(image_\d{8}_\d{6}\.png)"))) << name;
}

// A save without a name never replaces a file: the name made from the time gets "_2",
// "_3", ... before its extension, and the reply names the file really written.
TEST_F(ImageSave, UnnamedSavesNeverReplaceAFile) {
  // Every name of the next minute is taken already, and so is its "_2".
  ASSERT_TRUE(Platform::CreateDirectories(Album()));
  const int64_t now = Platform::UnixMillisNow() / 1000;
  std::vector<std::string> taken;
  for (int64_t second = now - 1; second <= now + 60; ++second) {
    Platform::TDateTimeParts local;
    ASSERT_TRUE(Platform::LocalFromUnixSeconds(second, local));
    const std::string stem = Platform::JoinPath(Album(), "image_" + FormatCompactDateTime(local));
    for (const std::string& path : {stem + ".png", stem + "_2.png"}) {
      TestSupport::WriteText(path, "old");
      taken.push_back(path);
    }
  }
  const TJsonDocument first = Save(R"(,"imageData":"QUJD")");
  const TJsonDocument second = Save(R"(,"imageData":"WFk=","fileName":"")");
  const std::string firstPath = GetJsonString(first, "filePath", "");
  const std::string secondPath = GetJsonString(second, "filePath", "");
  for (const std::string& path : {firstPath, secondPath}) {
    EXPECT_EQ(Platform::ExtractFileDir(path), Album());
    EXPECT_TRUE(std::regex_match(Platform::ExtractFileName(path), std::regex(R"(image_\d{8}_\d{6}_([3-9]|\d\d+)\.png)")))
        << path;
  }
  EXPECT_NE(firstPath, secondPath);
  EXPECT_EQ(ReadText(firstPath), "ABC");
  EXPECT_EQ(ReadText(secondPath), "XY");
  for (const std::string& path : taken) EXPECT_EQ(ReadText(path), "old") << path;
}

TEST_F(ImageSave, DecodesLeniently) {
  const std::pair<const char*, std::string> cases[] = {
      {"data:image/jpeg;base64,", ""},       // nothing after the comma: an empty file
      {"   ", ""},                            // white space is data, decoding to nothing
      {"QUJD", "ABC"},                        // no comma: decoded whole
      {"QU\\nJD\\r\\nRA==", "ABCD"},       // line breaks and fill skipped
      {"x,y,QUJD", "\xC9\x05\x09"},          // only up to the first comma is dropped: "yQUJ" decodes
      {"data:,QQ", "A"},                      // an incomplete last group still yields its byte
  };
  for (const auto& [data, expected] : cases) {
    const TJsonDocument reply = Save(std::string(R"(,"fileName":"d.png","imageData":")") + data + "\"");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "true") << data;
    EXPECT_EQ(ReadText(Platform::JoinPath(Album(), "d.png")), expected) << data;
  }
}

TEST_F(ImageSave, ReplacesAnExistingFile) {
  Save(R"(,"imageData":"QUJDREVG","fileName":"same.png")");
  Save(R"(,"imageData":"WFk=","fileName":"same.png")");
  EXPECT_EQ(ReadText(Platform::JoinPath(Album(), "same.png")), "XY");
  EXPECT_EQ(ListTree(Pictures()), std::vector<std::string>{"Screenshots/same.png"});
}

TEST_F(ImageSave, EmptyImageDataIsRefusedBeforeAnythingIsCreated) {
  for (const char* data : {"", R"(,"imageData":"")", R"(,"imageData":null)"}) {
    const TJsonDocument reply = Save(data);
    EXPECT_EQ(GetJsonString(reply, "error", ""), "图片数据不能为空");
    EXPECT_EQ(FLastReply, R"({"type":"image_save_response","requestId":"r1","ok":false,"success":false,"error":"图片数据不能为空"})");
  }
  EXPECT_FALSE(Platform::DirectoryExists(Pictures()));
}

// Nothing is ever written outside the album folder, and each hostile name gets a clear error.
TEST_F(ImageSave, HostileFileNamesAreRefused) {
  const std::string longName(300, 'n');
  const std::string hostile[] = {"..",          ".",           "../x",           "a/../../x", "/abs", "C:\\x",
                                 "\\\\server\\share", "a\\b", "sub/x.png",     "c:x",
                                 std::string("a\0b", 3), "a\x01" "b", "tab\there", longName + ".png"};
  for (const std::string& name : hostile) {
    std::string json = R"({"type":"image_save","requestId":"r","imageData":"QUJD","fileName":)";
    std::string reply;
    ASSERT_TRUE(HandleBridgeMessage(json + "\"" + TestSupport::JsonEscaped(name) + "\"}", reply));
    TJsonDocument document;
    ASSERT_TRUE(ParseJson(reply, document));
    EXPECT_EQ(GetJsonString(document, "ok", ""), "false") << reply;
    EXPECT_FALSE(GetJsonString(document, "error", "").empty()) << reply;
    EXPECT_EQ(FindJsonMember(document, "filePath"), nullptr);
  }
  // At most the (empty) album folder was created; nothing anywhere else in the temp folder.
  EXPECT_TRUE(ListTree(FTemp.Path()).empty());
}

// A given name must end in a picture's extension, in any letter case; anything else
// (files that Windows Explorer acts on, no extension, a dot or space after the
// extension) is refused with its own message and nothing is written, not even the album.
TEST_F(ImageSave, GivenNamesMustBePictures) {
  for (const char* name : {"a.png", "b.JPG", "c.jpeg", "d.Gif", "e.WEBP", "f.bmp", "desktop.ini.png"}) {
    const TJsonDocument reply = Save(std::string(R"(,"imageData":"QUJD","fileName":")") + name + "\"");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "true") << name;
  }
  TestSupport::TTempFolder other;
  Platform::SetKnownFolderOverride(TKnownFolder::Pictures, other.Join("Pictures"));
  for (const char* name : {"desktop.ini", "evil.url", "evil.lnk", "evil.scf", "x.png.exe", "noext", "x.png.",
                           "x.tiff", ".png.", "png", "x.svg"}) {
    const TJsonDocument reply = Save(std::string(R"(,"imageData":"QUJD","fileName":")") + name + "\"");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << name;
    EXPECT_EQ(GetJsonString(reply, "error", ""), "文件名无效：扩展名必须是 .png、.jpg、.jpeg、.gif、.webp 或 .bmp") << name;
  }
  EXPECT_FALSE(Platform::DirectoryExists(other.Join("Pictures")));
}

TEST_F(ImageSave, HostileAlbumNamesAreRefused) {
  const std::string hostile[] = {"..", ".", "../x", "a/../../x", "/abs", "C:\\x", "\\\\server\\share",
                                 "a/..", "x:y", std::string("a\0b", 3), "a\nb"};
  for (const std::string& album : hostile) {
    const std::string reply = SaveScreenshot("QUJD", "f.png", album, "r");
    TJsonDocument document;
    ASSERT_TRUE(ParseJson(reply, document));
    EXPECT_EQ(GetJsonString(document, "ok", ""), "false") << album;
    EXPECT_FALSE(GetJsonString(document, "error", "").empty()) << album;
  }
  EXPECT_TRUE(ListTree(FTemp.Path()).empty());
}

TEST_F(ImageSave, AFolderInTheWayIsAFailureAndLeavesNoPartialFile) {
  ASSERT_TRUE(Platform::CreateDirectories(Platform::JoinPath(Album(), "taken.png")));
  const std::string reply = SaveScreenshot("QUJD", "taken.png", "", "r");
  EXPECT_NE(reply.find(R"("ok":false,"success":false,"error":)"), std::string::npos) << reply;
  EXPECT_TRUE(ListTree(Pictures()).empty());
}

TEST(PicturesFolder, FallsBackToRoamingAppDataThenToTheBareName) {
  using Platform::SetKnownFolderOverride;
  SetKnownFolderOverride(TKnownFolder::Pictures, "/pictures/of/user");
  SetKnownFolderOverride(TKnownFolder::RoamingAppData, "/roaming");
  EXPECT_EQ(GetPicturesFolder(), "/pictures/of/user");
  SetKnownFolderOverride(TKnownFolder::Pictures, "");  // the system cannot report it
  EXPECT_EQ(GetPicturesFolder(), Platform::JoinPath("/roaming", "Pictures"));
  SetKnownFolderOverride(TKnownFolder::RoamingAppData, "");
  EXPECT_EQ(GetPicturesFolder(), "Pictures");
  SetKnownFolderOverride(TKnownFolder::Pictures, std::nullopt);
  SetKnownFolderOverride(TKnownFolder::RoamingAppData, std::nullopt);
  EXPECT_FALSE(GetPicturesFolder().empty());
}

}  // namespace
