// The alarm photo store of an installed program, whose own folder is read-only: the
// photos live in "pellokin/alarm_photos" in the XDG data home, and the rules for the
// paths that get and delete accept hold for that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/KnownFolders.h"
#include "providers/UAlarmPhotoProvider.h"
#include "tests/support/AlarmPhotoFixture.h"

namespace {

using Platform::JoinPath;
using TestSupport::JsonEscaped;
using TestSupport::ReadText;
using TestSupport::WriteText;

// A photo that lies in the folder beside the executable before it became read-only.
constexpr char kBesideName[] = "Z9_D7_20260101_000000.jpg";

class AlarmPhotoReadOnlyProgram : public TestSupport::TAlarmPhotoFixture {
 protected:
  void SetUp() override {
    TAlarmPhotoFixture::SetUp();
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, FTemp.Join("data"));
    if (const char* prepared = std::getenv("PELLOKIN_TEST_READ_ONLY_APP"); prepared && *prepared) {
      // Made read-only by tests/support/run-read-only.sh, with the photo beside in place.
      FProgram = prepared;
    } else {
      FProgram = App();
      WriteText(Photo(kBesideName), "beside");
      FLocked = ::chmod(Folder().c_str(), 0555) == 0 && ::chmod(App().c_str(), 0555) == 0;
    }
    Platform::SetExecutableFolderOverride(FProgram);
    if (::access(FProgram.c_str(), W_OK) == 0)
      GTEST_SKIP() << "this user writes into read-only folders (root); the ctest run through "
                      "tests/support/run-read-only.sh covers it";
  }
  void TearDown() override {
    if (FLocked) {
      ::chmod(App().c_str(), 0755);
      ::chmod(Folder().c_str(), 0755);
    }
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
    TAlarmPhotoFixture::TearDown();
  }

  std::string Beside() const { return JoinPath(JoinPath(FProgram, "alarm_photos"), kBesideName); }
  std::string Store() const { return JoinPath(FTemp.Join("data"), "pellokin/alarm_photos"); }

  std::string FProgram;
  bool FLocked = false;
};

TEST_F(AlarmPhotoReadOnlyProgram, PhotosLiveInTheUserDataFolder) {
  EXPECT_EQ(GetAlarmPhotoFolder(), Store());

  const std::string saved = SaveAs("A1", "D7", "QUJD", 0);
  EXPECT_EQ(Platform::ExtractFileDir(saved), Store());
  EXPECT_EQ(ReadText(saved), "ABC");

  const std::vector<TestSupport::TListEntry> listed = Entries(SendParsed(R"({"type":"alarm_photo_list","deviceId":"D7"})"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Path, saved);

  const TJsonDocument got = SendParsed(R"({"type":"alarm_photo_get","filePath":")" + JsonEscaped(saved) + "\"}");
  EXPECT_EQ(GetJsonString(got, "photoData", ""), "data:image/jpeg;base64,QUJD");

  const TJsonDocument deleted = SendParsed(R"({"type":"alarm_photo_delete","fileName":")" +
                                           Platform::ExtractFileName(saved) + "\"}");
  EXPECT_EQ(GetJsonString(deleted, "deletedPath", ""), saved);
  EXPECT_FALSE(Platform::FileExists(saved));
  EXPECT_EQ(ReadText(Beside()), "beside");
}

// The folder beside the executable is no longer the store: a path into it is refused
// as any path outside the store is, and names and searches look in the store only.
TEST_F(AlarmPhotoReadOnlyProgram, PathsBesideTheExecutableAreOutsideTheStore) {
  const std::string requests[] = {
      R"("filePath":")" + JsonEscaped(Beside()) + "\"",
      R"("filePath":")" + JsonEscaped(Beside()) + R"(","fileName":")" + kBesideName + "\"",
      R"("alarmId":"Z9","deviceId":"D7")",
  };
  for (const std::string& members : requests)
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply = SendParsed(std::string(R"({"type":")") + type + "\"," + members + "}");
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << members;
    }
  EXPECT_TRUE(Entries(SendParsed(R"({"type":"alarm_photo_list"})")).empty());
  EXPECT_EQ(ReadText(Beside()), "beside");
}

// Only the executable's folder is read-only and the photo folder in it is writable
// (made so by its owner): that folder stays in use.
TEST_F(AlarmPhotoReadOnlyProgram, AWritablePhotoFolderBesideStaysInUse) {
  if (!FLocked) GTEST_SKIP() << "the photo folder beside is read-only too";
  ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
  EXPECT_EQ(GetAlarmPhotoFolder(), Folder());
  EXPECT_EQ(Platform::ExtractFileDir(SaveAs("A1", "D7", "QUJD", 0)), Folder());
}

}  // namespace
