// Windows spellings of a path into the alarm photo folder: other letter case, short
// (8.3) names and either separator name the same file and are accepted; a read-only
// photo cannot be deleted and the system says why.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "platform/windows/Utf16.h"
#include "providers/UAlarmPhotoProvider.h"
#include "tests/support/AlarmPhotoFixture.h"

namespace {

using Platform::Utf8ToWide;
using Platform::WideToUtf8;
using TestSupport::JsonEscaped;

// The tests put a photo or a decoy file on disk, name it in alarm_photo_get and alarm_photo_delete
// requests, and judge both the JSON reply and what is left on disk. The helpers below turn one
// path into other spellings of it, which must be accepted inside the photo folder and refused
// outside it. Two further tests cover paths that must be turned down by their text and a deletion
// that the system itself refuses.
class AlarmPhotoWindowsPaths : public TestSupport::TAlarmPhotoFixture {};

// The file must already exist, because the short name is looked up on disk. GetShortPathNameW
// returns 0 on failure and the needed size when the buffer is too small, so both cases become an
// empty string.
std::string ShortPath(const std::string& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetShortPathNameW(Utf8ToWide(path).c_str(), buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? WideToUtf8(std::wstring_view(buffer, length)) : std::string();
}

// The change is made on UTF-16 units, since raising single UTF-8 bytes would miss letters outside
// ASCII.
std::string Upper(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  std::transform(wide.begin(), wide.end(), wide.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return WideToUtf8(wide);
}

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TEST_F(AlarmPhotoWindowsPaths, OtherSpellingsOfAPhotoPathAreAccepted) {
  const std::string photo = SaveAs("A", "Device", "QUJD", 0);
  const std::string shortPath = ShortPath(photo);
  ASSERT_FALSE(shortPath.empty());
  // A volume without short names hands the long path back; this reports that, yet the other
  // spellings still run.
  EXPECT_NE(shortPath, photo) << "no short name to test with";
  // The last spelling leaves the folder through ".." and re-enters it by name, so it holds only
  // while Folder() is itself called alarm_photos.
  const std::string spellings[] = {Upper(photo), ForwardSlashes(photo), shortPath,
                                   Platform::JoinPath(Platform::JoinPath(Folder(), ".."), "alarm_photos") + "\\" +
                                       Platform::ExtractFileName(photo)};
  for (const std::string& path : spellings) {
    const TJsonDocument got = SendParsed(R"({"type":"alarm_photo_get","filePath":")" + JsonEscaped(path) + "\"}");
    EXPECT_EQ(GetJsonString(got, "photoData", ""), "data:image/jpeg;base64,QUJD") << path;
    // The reply repeats the path as it was sent, not a normalised form.
    EXPECT_EQ(GetJsonString(got, "filePath", ""), path);
  }
  // Deletion comes last because every read above needs the file.
  const TJsonDocument deleted =
      SendParsed(R"({"type":"alarm_photo_delete","filePath":")" + JsonEscaped(shortPath) + "\"}");
  EXPECT_EQ(GetJsonString(deleted, "deletedPath", ""), shortPath);
  EXPECT_FALSE(Platform::FileExists(photo));
}

TEST_F(AlarmPhotoWindowsPaths, ShortAndUpperCaseSpellingsOfOutsideFilesAreRefused) {
  // The name has the shape of a real photo's, so only its location can be the reason for refusal.
  const std::string outside = Platform::JoinPath(App(), "A_Device_19700101_000000.jpg");
  TestSupport::WriteText(outside, "private");
  ASSERT_TRUE(Platform::CreateDirectories(Folder()));
  for (const std::string& path : {ShortPath(outside), Upper(outside), Upper(Folder()) + "\\..\\" +
                                                                          Platform::ExtractFileName(outside)}) {
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply =
          SendParsed(std::string(R"({"type":")") + type + R"(","filePath":")" + JsonEscaped(path) + "\"}");
      // A reply without "ok" reads as an empty string and fails here too.
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << path;
    }
  }
  EXPECT_EQ(TestSupport::ReadText(outside), "private");
}

// Another machine's path, a device or a form relative to a drive is refused by its text
// alone: no file-system call may name it (a look at "\\host\share\x" alone opens an SMB
// session with the user's credentials). Every path carries kProbe, and the test
// alarm_photo_paths_untouched_under_wine searches Wine's file trace of this test for it.
TEST_F(AlarmPhotoWindowsPaths, PathsOfOtherMachinesAndDevicesAreRefusedUntouched) {
  const std::string kProbe = "pellokin-probe";
  const std::string folder = Folder();
  const std::string name = "A_D_19700101_000000.jpg";
  // With a real photo in place, a path that normalises to it cannot be refused merely because the
  // file is missing.
  SaveAs("A", "D", "QUJD", 0);
  // Where the probe is followed by "..", normalising cancels it: folder\pellokin-probe\..\name
  // becomes folder\name. The substr calls expect a drive letter first: "C:\x" gives "C:" and "\x".
  const std::string paths[] = {
      "\\\\" + kProbe + "\\share\\" + name,
      "//" + kProbe + "/share/" + name,
      "\\/" + kProbe + "\\share\\" + name,
      "\\\\?\\UNC\\" + kProbe + "\\share\\" + name,
      "\\\\.\\UNC\\" + kProbe + "\\share\\" + name,
      "\\\\.\\" + kProbe + "\\" + name,
      "\\\\?\\" + folder + "\\" + kProbe + "\\..\\" + name,
      "\\\\.\\" + folder + "\\" + kProbe + "\\..\\" + name,
      "\\??\\" + folder + "\\" + kProbe + "\\..\\" + name,
      folder + "\\" + kProbe + "\\..\\CON.jpg",
      folder + "\\" + kProbe + "\\..\\nul.jpg",
      folder + "\\" + kProbe + "\\..\\COM1.jpg",
      folder + "\\" + kProbe + "\\..\\" + name + ":stream",
      folder + "\\" + kProbe + "\\..\\" + name + ".",
      folder.substr(0, 2) + kProbe + "\\..\\" + name,  // relative to the drive's current folder
      folder.substr(2) + "\\" + kProbe + "\\..\\" + name,  // rooted on the current drive
      folder + "\\" + kProbe + ".txt",  // not a photo name
  };
  for (const std::string& path : paths) {
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply =
          SendParsed(std::string(R"({"type":")") + type + R"(","filePath":")" + JsonEscaped(path) + "\"}");
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << path;
    }
  }
  // Windows can take CON or nul for a device despite an extension, and drops a trailing dot from a
  // name.
  for (const std::string& fileName : {"CON." + kProbe + ".jpg", "nul ." + kProbe + ".jpg", kProbe + ".jpg."}) {
    const TJsonDocument reply =
        SendParsed(R"({"type":"alarm_photo_delete","fileName":")" + JsonEscaped(fileName) + "\"}");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << fileName;
  }
  EXPECT_TRUE(Platform::FileExists(Photo(name)));
}

TEST_F(AlarmPhotoWindowsPaths, ARefusedDeletionAnswersWithTheSystemMessage) {
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(photo).c_str(), FILE_ATTRIBUTE_READONLY));
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_delete","alarmId":"A"})");
  // Cleared before the checks, because a read-only file would also resist later removal.
  SetFileAttributesW(Utf8ToWide(photo).c_str(), FILE_ATTRIBUTE_NORMAL);
  const std::string error = GetJsonString(reply, "error", "");
  EXPECT_EQ(GetJsonString(reply, "ok", ""), "false");
  EXPECT_FALSE(error.empty());
  // This text says that the photo file does not exist, which would hide the real cause.
  EXPECT_NE(error, "图片文件不存在");
  EXPECT_TRUE(Platform::FileExists(photo));
}

}  // namespace
