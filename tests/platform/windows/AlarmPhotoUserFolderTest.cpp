// The alarm photo store of a program installed for the machine, whose folder this user
// cannot write: the photos live in "Pellokin\alarm_photos" in the user's local
// application-data folder, which the program makes private to the user. (Wine lets
// the owner of a prefix write everywhere in it; a program folder that does not exist
// stands for one that cannot be written here. pellokin_msi_under_wine runs the
// installed program in a really read-only folder.)
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/windows/Utf16.h"
#include "providers/UAlarmPhotoProvider.h"
#include "tests/support/AlarmPhotoFixture.h"

namespace {

using Platform::JoinPath;
using Platform::Utf8ToWide;

// A folder's access list as SDDL text ("D:P(A;OICI;FA;;;S-1-...)"), empty when unreadable.
std::string AccessListOf(const std::string& folder) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(Utf8ToWide(folder).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return {};
  wchar_t* text = nullptr;
  const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
      descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
  LocalFree(descriptor);
  if (!converted) return {};
  const std::string result = Platform::WideToUtf8(text);
  LocalFree(text);
  return result;
}

// The entries of an SDDL access list ("(A;OICI;FA;;;SY)"...), without their order.
std::set<std::string> AccessEntries(const std::string& sddl) {
  std::set<std::string> entries;
  for (size_t open = sddl.find('('); open != std::string::npos; open = sddl.find('(', open + 1))
    entries.insert(sddl.substr(open, sddl.find(')', open) - open + 1));
  return entries;
}

std::string CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::vector<unsigned char> buffer(256);
  DWORD size = 0;
  const bool got = GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size);
  CloseHandle(token);
  wchar_t* text = nullptr;
  if (!got || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  const std::string sid = Platform::WideToUtf8(text);
  LocalFree(text);
  return sid;
}

class AlarmPhotoUserFolder : public TestSupport::TAlarmPhotoFixture {
 protected:
  void SetUp() override {
    TAlarmPhotoFixture::SetUp();
    ASSERT_TRUE(Platform::CreateDirectories(Local()));
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, Local());
    Platform::SetExecutableFolderOverride(FTemp.Join("not-there\\app"));
  }
  void TearDown() override {
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
    TAlarmPhotoFixture::TearDown();
  }
  std::string Local() const { return FTemp.Join("local"); }
  std::string Own() const { return JoinPath(Local(), "Pellokin"); }
  std::string Store() const { return JoinPath(Own(), "alarm_photos"); }
};

TEST_F(AlarmPhotoUserFolder, PhotosGoIntoAFolderPrivateToTheUser) {
  EXPECT_EQ(GetAlarmPhotoFolder(), Store());
  const std::string saved = SaveAs("A1", "D7", "QUJD", 0);
  EXPECT_EQ(Platform::ExtractFileDir(saved), Store());
  EXPECT_EQ(TestSupport::ReadText(saved), "ABC");
  const std::string user = CurrentUserSid();
  ASSERT_FALSE(user.empty());
  // Full control for the user and the system only, passed on to what is made inside.
  // (Windows keeps the list as it was written, protected: "D:P(...)", and the photo
  // folder inherits it; Wine keeps it as the folder's Unix mode, 0700, and gives back
  // an equivalent list.)
  const std::set<std::string> expected = {"(A;OICI;FA;;;" + user + ")", "(A;OICI;FA;;;SY)"};
  EXPECT_EQ(AccessEntries(AccessListOf(Own())), expected) << AccessListOf(Own());
}

TEST_F(AlarmPhotoUserFolder, AnExistingFolderKeepsItsAccessList) {
  ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(Own()).c_str(), nullptr));
  const std::string before = AccessListOf(Own());
  EXPECT_EQ(Platform::ExtractFileDir(SaveAs("A1", "D7", "QUJD", 0)), Store());
  EXPECT_EQ(AccessListOf(Own()), before);
}

// A program folder that this user may write keeps the photos beside the program, and
// the look at it leaves nothing behind.
TEST_F(AlarmPhotoUserFolder, AWritableProgramFolderKeepsThePhotosBesideIt) {
  Platform::SetExecutableFolderOverride(App());
  EXPECT_EQ(GetAlarmPhotoFolder(), Folder());
  EXPECT_EQ(Platform::ExtractFileDir(SaveAs("A1", "D7", "QUJD", 0)), Folder());
  EXPECT_FALSE(Platform::DirectoryExists(Own()));
  WIN32_FIND_DATAW found;
  std::vector<std::wstring> names;
  for (const std::string& folder : {App(), Folder()}) {
    HANDLE search = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do names.emplace_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
  }
  for (const std::wstring& name : names) EXPECT_EQ(name.find(L"write-check"), std::wstring::npos);
}

}  // namespace
