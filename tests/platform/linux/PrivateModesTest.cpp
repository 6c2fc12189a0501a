// What the program writes is the user's alone: folders it creates are 0700 and files
// 0600 whatever the umask allows (here none, so the modes asked for show as they are);
// a folder that was there already keeps its mode.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "tests/support/AlarmPhotoFixture.h"

namespace {

using Platform::JoinPath;
using Platform::TKnownFolder;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class PrivateModes : public TestSupport::TAlarmPhotoFixture {
 protected:
  void SetUp() override {
    TAlarmPhotoFixture::SetUp();
    FOldMask = ::umask(0);
    Platform::SetKnownFolderOverride(TKnownFolder::Pictures, FTemp.Join("Pictures"));
  }
  void TearDown() override {
    Platform::SetKnownFolderOverride(TKnownFolder::Pictures, std::nullopt);
    ::umask(FOldMask);
    TAlarmPhotoFixture::TearDown();
  }
  std::string SaveScreenshot(const std::string& members) {
    const TJsonDocument reply = SendParsed(R"({"type":"image_save","imageData":"QUJD")" + members + "}");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "true") << GetJsonString(reply, "error", "");
    return GetJsonString(reply, "filePath", "");
  }
  mode_t FOldMask = 0;
};

TEST_F(PrivateModes, AFirstSaveMakesAPrivateStoreAndPhoto) {
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(photo), 0600u);
  // A photo that replaces one is a new file, and private too.
  ASSERT_EQ(::chmod(photo.c_str(), 0644), 0);
  EXPECT_EQ(SaveAs("A", "D", "QUJD", 0), photo);
  EXPECT_EQ(ModeOf(photo), 0600u);
}

TEST_F(PrivateModes, ScreenshotsAndTheirAlbumsArePrivate) {
  const std::string named = SaveScreenshot(R"(,"fileName":"shot.png","albumName":"Trips/2026")");
  const std::string unnamed = SaveScreenshot("");
  for (const std::string& folder : {FTemp.Join("Pictures"), JoinPath(FTemp.Join("Pictures"), "Trips"),
                                    Platform::ExtractFileDir(named), Platform::ExtractFileDir(unnamed)})
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
  EXPECT_EQ(ModeOf(named), 0600u);
  EXPECT_EQ(ModeOf(unnamed), 0600u);
}

// The web view's data folder is made the same way, with its missing parents.
TEST_F(PrivateModes, CreatedFoldersArePrivateAndExistingOnesKeepTheirMode) {
  const std::string existing = FTemp.Join("data");
  ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
  const std::string cache = JoinPath(JoinPath(existing, "Tuvarin"), "WebView2Cache");
  ASSERT_TRUE(Platform::CreateDirectories(cache));
  EXPECT_EQ(ModeOf(existing), 0755u);
  EXPECT_EQ(ModeOf(Platform::ExtractFileDir(cache)), 0700u);
  EXPECT_EQ(ModeOf(cache), 0700u);

  ASSERT_EQ(::mkdir(Folder().c_str(), 0755), 0);
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  EXPECT_EQ(ModeOf(Folder()), 0755u);
  EXPECT_EQ(ModeOf(photo), 0600u);
}

}  // namespace
