#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/windows/UserFolders.h"
#include "platform/windows/Utf16.h"

namespace Platform {
namespace {

// The path buffer of SHGetKnownFolderPath is released with CoTaskMemFree in every case.
struct TCoTaskString {
  PWSTR Text = nullptr;
  ~TCoTaskString() { CoTaskMemFree(Text); }
};

std::optional<std::string> KnownFolderPath(REFKNOWNFOLDERID id) {
  TCoTaskString path;
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, &path.Text)) || path.Text == nullptr || *path.Text == L'\0')
    return std::nullopt;
  return WideToUtf8(path.Text);
}

}  // namespace

std::optional<std::string> QueryKnownFolder(TKnownFolder folder) {
  switch (folder) {
    case TKnownFolder::Pictures: {
      // A Pictures folder moved onto the profile folder or a drive root counts as
      // unknown: albums inside it would reach every file there.
      auto pictures = KnownFolderPath(FOLDERID_Pictures);
      if (pictures && !IsUsablePicturesFolder(*pictures, GetHomeFolder())) return std::nullopt;
      return pictures;
    }
    case TKnownFolder::RoamingAppData:
      return KnownFolderPath(FOLDERID_RoamingAppData);
    case TKnownFolder::LocalAppData:
      return KnownFolderPath(FOLDERID_LocalAppData);
  }
  return std::nullopt;
}

std::string GetHomeFolder() {
  if (auto profile = KnownFolderPath(FOLDERID_Profile)) return *profile;
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? WideToUtf8(std::wstring_view(buffer, length)) : std::string();
}

std::string QueryExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return WideToUtf8(slash == std::wstring::npos ? path : path.substr(0, slash));
}

// The folder beside the executable is used when this user may write there: into the
// folder itself when it exists, else into the executable's folder that would hold it.
// Otherwise (installed for the machine into Program Files, which a standard user cannot
// change) the data lives in "Pellokin" in the user's local application-data folder,
// made private to the user when the program makes it.
std::optional<std::string> QueryProgramDataFallback(const std::string& executableFolder, const std::string& beside,
                                                    std::string_view name) {
  const std::string& probe = DirectoryExists(beside) ? beside : executableFolder;
  if (MayCreateFilesIn(probe)) return std::nullopt;
  const std::optional<std::string> data = GetKnownFolder(TKnownFolder::LocalAppData);
  if (!data) return std::nullopt;
  const std::string own = JoinPath(*data, "Pellokin");
  // Everything the store makes inside takes this folder's access list.
  CreateUserPrivateFolder(own);
  return JoinPath(own, name);
}

}  // namespace Platform
