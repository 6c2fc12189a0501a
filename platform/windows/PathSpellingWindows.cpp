#include <windows.h>

#include <string>

#include "platform/PathSpelling.h"
#include "platform/windows/Utf16.h"

namespace Platform {
namespace {

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// The folder's text normalised like the outside text: a stand-in name is split off again.
bool SameNormalisedFolder(std::wstring_view folderText, const std::string& folder) {
  const auto parts = SplitLocalAbsolutePath(folder + "\\x", TPathRules::Windows);
  return parts && EqualNoCase(folderText, Utf8ToWide(parts->Folder));
}

// The short spelling of our own folder (this asks the file system about our folder only).
std::string ShortSpelling(std::string_view folder) {
  const std::wstring wide = Utf8ToWide(folder);
  const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring shortPath(size, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), size);
  if (length == 0 || length >= size) return {};
  shortPath.resize(length);
  return WideToUtf8(shortPath);
}

}  // namespace

TPathRules NativePathRules() { return TPathRules::Windows; }

bool TextSpellsFolder(std::string_view folderText, std::string_view folder) {
  const std::wstring text = Utf8ToWide(folderText);
  if (SameNormalisedFolder(text, std::string(folder))) return true;
  const std::string shortFolder = ShortSpelling(folder);
  return !shortFolder.empty() && SameNormalisedFolder(text, shortFolder);
}

}  // namespace Platform
