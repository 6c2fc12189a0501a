/*
 * Finds out who the current user is, tests by trial whether a folder accepts new files, and
 * creates folders with a private access list. The SID text from CurrentUserSid goes into that
 * list, so no folder is made when it is unknown.
 */
#include "platform/windows/UserFolders.h"

#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/windows/Utf16.h"
#include "platform/windows/WinHandle.h"

namespace Platform {

std::wstring CurrentUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  const TWinHandle token(raw);
  DWORD size = 0;
  // This call is expected to fail; it only reports the buffer size needed.
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  // The SID pointer refers into the buffer, which must therefore outlive this call.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  const std::unique_ptr<wchar_t, TLocalFree> owned(text);
  return owned.get();
}

bool MayCreateFilesIn(const std::string& folder) {
  // Together with the process id, the counter gives each probe its own name, also across threads.
  static std::atomic<unsigned> counter{0};
  const std::wstring probe = Utf8ToWide(folder) + L"\\.pellokin-write-check-" + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(counter++);
  // Delete on close needs the DELETE right, so the folder must allow that too. CREATE_NEW never
  // opens a file that is already there.
  const TWinHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr));
  return file.Valid();
}

bool CreateUserPrivateFolder(const std::string& folder) {
  const std::wstring path = Utf8ToWide(folder);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::wstring user = CurrentUserSid();
  if (user.empty()) return false;
  // Protected (P): nothing is inherited from the parent. Full control (FA) for the
  // user and the system, for the folder and everything inside it (OICI).
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)";
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &raw, nullptr))
    return false;
  const std::unique_ptr<void, TLocalFree> descriptor(raw);
  // The list is passed at creation, so the folder never exists with inherited, wider access.
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  if (CreateDirectoryW(path.c_str(), &security)) return true;
  // Creation may have failed because another process was faster; a folder that exists by now
  // counts as success.
  const DWORD now = GetFileAttributesW(path.c_str());
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace Platform
