// Symbolic links around the alarm photo folder (only Linux makes them without privileges).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

#include "providers/UAlarmPhotoProvider.h"
#include "tests/support/AlarmPhotoFixture.h"

namespace {

using Platform::JoinPath;
using TestSupport::JsonEscaped;
using TestSupport::ReadText;
using TestSupport::WriteText;

class AlarmPhotoLinks : public TestSupport::TAlarmPhotoFixture {
 protected:
  static void Link(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
  }
};

// A link in the folder that leads out of it is neither read, listed nor deleted (its
// target is untouched), whether it is named by path, by name or found by the search.
TEST_F(AlarmPhotoLinks, LinksLeadingOutAreNeverFollowed) {
  const std::string secret = FTemp.Join("secret.jpg");
  WriteText(secret, "private");
  ASSERT_TRUE(Platform::CreateDirectories(FTemp.Join("elsewhere")));
  WriteText(FTemp.Join("elsewhere/A_D_inner.jpg"), "private");
  const std::string fileLink = Photo("A_D_20260101_000000.jpg");
  Link(secret, fileLink);
  Link("../../secret.jpg", Photo("A_D_20260101_000001.jpg"));  // relative target
  const std::string folderLink = Photo("dir");
  Link(FTemp.Join("elsewhere"), folderLink);

  const std::string requests[] = {
      R"("filePath":")" + JsonEscaped(fileLink) + "\"",
      R"("filePath":")" + JsonEscaped(JoinPath(folderLink, "A_D_inner.jpg")) + "\"",
      R"("fileName":"A_D_20260101_000000.jpg")",
      R"("fileName":"A_D_20260101_000001.jpg")",
      R"("alarmId":"A")",
      R"("alarmId":"A","deviceId":"D")",
  };
  for (const std::string& members : requests) {
    for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
      const TJsonDocument reply = SendParsed(std::string(R"({"type":")") + type + "\"," + members + "}");
      EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type << " " << members;
    }
  }
  EXPECT_TRUE(Entries(SendParsed(R"({"type":"alarm_photo_list"})")).empty());
  EXPECT_EQ(FindAlarmPhoto("A", ""), "");
  EXPECT_EQ(ReadText(secret), "private");
  EXPECT_EQ(ReadText(FTemp.Join("elsewhere/A_D_inner.jpg")), "private");
  EXPECT_TRUE(Platform::FileExists(fileLink));
}

// A link outside the folder that leads to a photo is not a path of the store: get and
// delete treat it as any outside path, so the link is never what is deleted while the
// reply names it.
TEST_F(AlarmPhotoLinks, LinksOutsideThatLeadInAreNotStorePaths) {
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  ASSERT_TRUE(Platform::CreateDirectories(FTemp.Join("elsewhere")));
  const std::string link = FTemp.Join("elsewhere/important-link.jpg");
  Link(photo, link);
  const std::string byLink = R"("filePath":")" + JsonEscaped(link) + "\"";
  for (const char* type : {"alarm_photo_get", "alarm_photo_delete"}) {
    const TJsonDocument reply = SendParsed(std::string(R"({"type":")") + type + "\"," + byLink + "}");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "false") << type;
  }
  EXPECT_TRUE(Platform::FileExists(link));
  EXPECT_TRUE(Platform::FileExists(photo));

  // With an alarm as well, the search finds the photo itself, and that is what goes.
  const TJsonDocument deleted = SendParsed(R"({"type":"alarm_photo_delete","alarmId":"A",)" + byLink + "}");
  EXPECT_EQ(GetJsonString(deleted, "deletedPath", ""), photo);
  EXPECT_FALSE(Platform::FileExists(photo));
  struct stat info {};
  EXPECT_EQ(::lstat(link.c_str(), &info), 0) << "the link itself stays";
}

// A link that stays inside the folder, and paths that reach the folder through a link,
// are as good as the plain path.
TEST_F(AlarmPhotoLinks, LinksThatStayInsideAreUsable) {
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  const std::string inner = Photo("B_D_20260101_000000.jpg");
  Link(Platform::ExtractFileName(photo), inner);
  const std::string alias = FTemp.Join("alias");
  Link(Folder(), alias);
  const std::string viaAlias = JoinPath(alias, Platform::ExtractFileName(photo));

  EXPECT_EQ(FindAlarmPhoto("B", "D"), inner);
  EXPECT_EQ(Entries(SendParsed(R"({"type":"alarm_photo_list"})")).size(), 2u);
  for (const std::string& path : {inner, viaAlias}) {
    const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_get","filePath":")" + JsonEscaped(path) + "\"}");
    EXPECT_EQ(GetJsonString(reply, "photoData", ""), "data:image/jpeg;base64,QUJD") << path;
    EXPECT_EQ(GetJsonString(reply, "filePath", ""), path);
  }
}

// The executable's folder itself reached through a link: the store works as usual.
TEST_F(AlarmPhotoLinks, ExecutableFolderBehindALink) {
  const std::string linkedApp = FTemp.Join("linked-app");
  Link(App(), linkedApp);
  Platform::SetExecutableFolderOverride(linkedApp);
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  EXPECT_EQ(Platform::ExtractFileDir(photo), JoinPath(linkedApp, "alarm_photos"));
  const TJsonDocument got = SendParsed(R"({"type":"alarm_photo_get","filePath":")" + JsonEscaped(photo) + "\"}");
  EXPECT_EQ(GetJsonString(got, "ok", ""), "true");
  const TJsonDocument deleted =
      SendParsed(R"({"type":"alarm_photo_delete","fileName":")" + Platform::ExtractFileName(photo) + "\"}");
  EXPECT_EQ(GetJsonString(deleted, "deletedPath", ""), photo);
}

// A name that the path rules refuse (only Linux lets one onto the disk) stops the list;
// the photos listed before it are still answered.
TEST_F(AlarmPhotoLinks, ListStopsAtANameThatPathsRefuse) {
  for (const char* name : {"A_D_1.jpg", "B_D_2.jpg", "C_D_3.jpg"}) WriteText(Photo(name), "x");
  WriteText(Folder() + "/bad_\n_name.jpg", "x");
  std::vector<std::string> before;
  for (const Platform::TFolderEntry& entry : Platform::ListFiles(Folder())) {
    if (entry.Name == "bad_\n_name.jpg") break;
    before.push_back(entry.Name);
  }
  TestSupport::TDebugCapture capture;
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_list","requestId":"l"})");
  EXPECT_EQ(GetJsonString(reply, "ok", ""), "false");
  EXPECT_EQ(GetJsonString(reply, "error", ""), "Illegal characters in path.");
  std::vector<std::string> answered;
  for (const TestSupport::TListEntry& entry : Entries(reply)) answered.push_back(entry.Name);
  EXPECT_EQ(answered, before);
  EXPECT_TRUE(capture.Contains("[ALARM_PHOTO] 列表失败: Illegal characters in path."));
}

// A name that is not UTF-8 (an archive unpacked with another code page makes such names)
// is skipped by list and search: a reply holding it would never reach the page.
TEST_F(AlarmPhotoLinks, NamesThatAreNotUtf8AreSkippedByListAndSearch) {
  WriteText(Photo("A_\xFF\xFE_1.jpg"), "x");
  WriteText(Photo("B_D_2.jpg"), "y");
  const std::string reply = Send(R"({"type":"alarm_photo_list","requestId":"l"})");
  std::vector<std::string> names;
  for (const TestSupport::TListEntry& entry : Entries(Parse(reply))) names.push_back(entry.Name);
  EXPECT_EQ(names, std::vector<std::string>{"B_D_2.jpg"}) << reply;

  EXPECT_EQ(FindAlarmPhoto("A", ""), "");
  const TJsonDocument got = SendParsed(R"({"type":"alarm_photo_get","requestId":"g","alarmId":"A"})");
  EXPECT_EQ(GetJsonString(got, "error", ""), "未找到图片文件");
  EXPECT_TRUE(Platform::FileExists(Photo("A_\xFF\xFE_1.jpg")));
}

// While alive, this thread works without the capabilities that let root write through
// permission bits (they stay permitted and come back afterwards): root then meets a
// read-only folder as any user does.
class TWithoutPermissionOverride {
 public:
  TWithoutPermissionOverride() {
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    FDropped = ::syscall(SYS_capset, &FHeader, reduced) == 0;
  }
  ~TWithoutPermissionOverride() {
    if (FDropped) ::syscall(SYS_capset, &FHeader, FSaved);
  }
  TWithoutPermissionOverride(const TWithoutPermissionOverride&) = delete;
  TWithoutPermissionOverride& operator=(const TWithoutPermissionOverride&) = delete;
  bool Dropped() const { return FDropped; }

 private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
  bool FDropped = false;
};

// Makes deleting one file impossible: the immutable flag where it can be set (root),
// else a folder without write permission (for root, with the capabilities that write
// through it put aside).
class TUndeletable {
 public:
  TUndeletable(const std::string& file, const std::string& folder) : FFile(file), FFolder(folder) {
    TFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (fd.Get() >= 0 && ::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      FImmutable = ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (FImmutable) return;
    if (::geteuid() == 0) {
      FWithoutOverride.emplace();
      if (!FWithoutOverride->Dropped()) return;
    }
    FReadOnlyFolder = ::chmod(folder.c_str(), 0500) == 0;
  }
  ~TUndeletable() {
    if (FReadOnlyFolder) ::chmod(FFolder.c_str(), 0700);
    FWithoutOverride.reset();
    if (!FImmutable) return;
    TFd fd(::open(FFile.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (::ioctl(fd.Get(), FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd.Get(), FS_IOC_SETFLAGS, &flags);
    }
  }
  TUndeletable(const TUndeletable&) = delete;
  TUndeletable& operator=(const TUndeletable&) = delete;
  bool Works() const { return FImmutable || FReadOnlyFolder; }
  const char* Message() const { return FImmutable ? "Operation not permitted" : "Permission denied"; }

 private:
  struct TFd {
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
      if (FFd >= 0) ::close(FFd);
    }
    int Get() const { return FFd; }
    int FFd;
  };
  std::string FFile, FFolder;
  bool FImmutable = false, FReadOnlyFolder = false;
  std::optional<TWithoutPermissionOverride> FWithoutOverride;
};

TEST_F(AlarmPhotoLinks, ARefusedDeletionAnswersWithTheSystemMessage) {
  const std::string photo = SaveAs("A", "D", "QUJD", 0);
  TUndeletable guard(photo, Folder());
  if (!guard.Works()) GTEST_SKIP() << "this file system lets the file be deleted";
  TestSupport::TDebugCapture capture;
  const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_delete","alarmId":"A"})");
  EXPECT_EQ(GetJsonString(reply, "error", ""), guard.Message());
  EXPECT_TRUE(capture.Contains(std::string("[ALARM_PHOTO] 删除失败: ") + guard.Message()));
  EXPECT_TRUE(Platform::FileExists(photo));
}

}  // namespace
