#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/KnownFolders.h"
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

// An installed program lives in a folder of the user's own (per-user installation),
// so its data always stays beside the executable.
std::optional<std::string> QueryProgramDataFallback(const std::string&, const std::string&, std::string_view) {
  return std::nullopt;
}

}  // namespace Platform
