/*
 * Implements the file and folder operations on Win32 calls, taking UTF-8 paths and converting them
 * to UTF-16 at each call. Reading, writing, deleting and listing pass their paths through Wide,
 * which throws on illegal characters, and report system failures as EFileError with the system's
 * message. The existence checks, CreateDirectories and ResolveRealPath answer false or an empty
 * string instead. Both writers delete their unfinished file before passing an exception on.
 */
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/FileSystem.h"
#include "platform/windows/SystemMessage.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/WinHandle.h"

namespace Platform {
namespace {

// Call it directly after the failed API call, since another call in between may overwrite the
// thread's last error.
[[noreturn]] void ThrowLastError() { throw EFileError(SystemErrorMessage(GetLastError())); }

// Because '?' is refused, paths that already carry the "\\?\" prefix throw here as well.
std::wstring Wide(std::string_view path) {
  if (HasInvalidPathChars(path)) throw EFileError("Illegal characters in path.");
  return Utf8ToWide(path);
}

int64_t FileTimeToUnixSeconds(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// The first call returns the needed size including the terminating null, the second the length
// without it, so the resize trims that extra character. If the first call fails, the path comes
// back unchanged.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(size);
  return full;
}

// Matches "C:\", whose backslash must stay: "C:" alone means the current folder on that drive.
bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':'; }

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// WriteFile takes a 32-bit count, so larger data goes out in chunks of at most 1 GiB; 2.5 GiB
// takes at least three calls. The pointer advances by what was really written.
void WriteAll(HANDLE file, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, p, chunk, &written, nullptr)) ThrowLastError();
    p += written;
    size -= written;
  }
}

}  // namespace

char PathDelimiter() { return '\\'; }
bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

bool HasInvalidPathChars(std::string_view text) {
  for (const char c : text) {
    // Without the unsigned cast, UTF-8 bytes above 127 would be negative where char is signed and
    // would count as control characters.
    if (static_cast<unsigned char>(c) < 32) return true;
    switch (c) {
      case '<': case '>': case '"': case '|': case '?': case '*':
        return true;
      default:
        break;
    }
  }
  return false;
}

std::string NormalizePath(std::string_view path) {
  std::wstring full = FullPath(Utf8ToWide(path));
  while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/') && !IsDriveRoot(full)) full.pop_back();
  return WideToUtf8(full);
}

// Compares normalised text only and does not follow links. The added backslash keeps "C:\Data2\a"
// from counting as inside "C:\Data", and the folder is not inside itself.
bool IsPathInsideFolder(std::string_view path, std::string_view folder) {
  const std::wstring child = Utf8ToWide(NormalizePath(path));
  std::wstring parent = Utf8ToWide(NormalizePath(folder));
  if (parent.empty()) return false;
  if (parent.back() != L'\\') parent.push_back(L'\\');
  return child.size() > parent.size() && EqualNoCase(std::wstring_view(child).substr(0, parent.size()), parent);
}

// Neither side is normalised here, so "C:\A" and "C:\A\" count as different.
bool IsSameFolderPath(std::string_view a, std::string_view b) { return EqualNoCase(Utf8ToWide(a), Utf8ToWide(b)); }

std::string ResolveRealPath(std::string_view path) {
  if (HasInvalidPathChars(path)) return {};
  // Access 0 is enough to ask for the path, and FILE_FLAG_BACKUP_SEMANTICS is what lets a folder
  // be opened. Links are followed, so the path must exist.
  TWinHandle file(CreateFileW(Utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return {};
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
  // A buffer that is too small makes the call return the size it needs, otherwise the length
  // without the null. One retry follows; if that does not fit either, the result is empty.
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
  }
  if (length == 0 || length >= final.size()) return {};
  final.resize(length);
  // "\\?\C:\..." to "C:\...", "\\?\UNC\server\share" to "\\server\share".
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
    final = L"\\" + final.substr(7);
  else if (final.rfind(L"\\\\?\\", 0) == 0)
    final = final.substr(4);
  return WideToUtf8(final);
}

bool FileExists(std::string_view path) {
  if (HasInvalidPathChars(path)) return false;
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(std::string_view path) {
  if (HasInvalidPathChars(path)) return false;
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectories(std::string_view path) {
  if (path.empty() || HasInvalidPathChars(path)) return false;
  if (DirectoryExists(path)) return true;
  const std::string parent = ExtractFileDir(path);
  // Missing parents are made first, by recursion. It stops at an empty parent, at a path that is
  // its own parent and at a bare drive such as "C:", which cannot be created.
  if (!parent.empty() && parent != path && !(parent.size() == 2 && parent[1] == ':') && !CreateDirectories(parent))
    return false;
  // Another thread or process may create the folder after the check above; that still counts as
  // success, provided it is a folder and not a file.
  return CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr) != 0 ||
         (GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path));
}

// Writes a temporary file in the target's own folder and then renames it over the target, so a
// failed write leaves the old content in place. Being in the same folder keeps the rename on one
// volume.
void WriteFileReplacing(std::string_view path, const void* data, size_t size) {
  static std::atomic<unsigned> counter{0};
  const std::wstring target = Wide(path);
  const std::string folder = ExtractFileDir(path);
  std::wstring temp;
  TWinHandle file;
  for (int attempt = 0; !file.Valid(); ++attempt) {
    temp = Utf8ToWide((folder.empty() ? std::string() : folder + "\\") + ".pellokin-" +
                      std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp");
    file = TWinHandle(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a name clash is tried again, with the next counter value; other errors throw at once,
    // as does a clash once attempt exceeds 100.
    if (!file.Valid() && (GetLastError() != ERROR_FILE_EXISTS || attempt > 100)) ThrowLastError();
  }
  try {
    WriteAll(file.Get(), data, size);
    // The file was opened without sharing, so the handle has to be closed before the rename, and
    // before the deletion in the handler below.
    if (!file.Close()) ThrowLastError();
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) ThrowLastError();
  } catch (...) {
    file.Close();
    DeleteFileW(temp.c_str());
    throw;
  }
}

// CREATE_NEW checks and creates in one step, so an existing file is never overwritten. False means
// the name is taken; other failures throw.
bool WriteNewFile(std::string_view path, const void* data, size_t size) {
  const std::wstring target = Wide(path);
  TWinHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    // A folder of that name makes the creation fail as access denied.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
        (error == ERROR_ACCESS_DENIED && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES))
      return false;
    throw EFileError(SystemErrorMessage(error));
  }
  try {
    WriteAll(file.Get(), data, size);
    if (!file.Close()) ThrowLastError();
  } catch (...) {
    file.Close();
    DeleteFileW(target.c_str());
    throw;
  }
  return true;
}

std::vector<uint8_t> ReadWholeFile(std::string_view path) {
  // While the file is being read others may read, rename or delete it, but not open it for
  // writing.
  TWinHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) ThrowLastError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) ThrowLastError();
  std::vector<uint8_t> bytes;
  // The size only reserves memory; the loop reads until ReadFile delivers zero bytes.
  bytes.reserve(static_cast<size_t>(size.QuadPart));
  uint8_t buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) ThrowLastError();
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

void DeleteFileAt(std::string_view path) {
  if (!DeleteFileW(Wide(path).c_str())) ThrowLastError();
}

std::vector<TFolderEntry> ListFiles(std::string_view folder) {
  // The wildcard is no path character, so it is added after the folder has been checked.
  std::wstring pattern = Wide(folder);
  // An empty folder text gives the pattern "*", the current folder; a backslash added there would
  // list the drive's root.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    // An empty drive root has no "." entry and so finds nothing. A missing folder reports a
    // different error and throws.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    ThrowLastError();
  }
  struct TFindCloser {
    HANDLE Handle;
    ~TFindCloser() { FindClose(Handle); }
  } closer{find};
  std::vector<TFolderEntry> files;
  do {
    // In a do-while loop, continue jumps to the condition, so the search still moves on to the
    // next entry.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    TFolderEntry entry;
    entry.Name = WideToUtf8(data.cFileName);
    entry.HasInfo = true;
    entry.Size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.LastWriteUnixSeconds = FileTimeToUnixSeconds(data.ftLastWriteTime);
    // Set for every kind of reparse point, not just symbolic links.
    entry.IsLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    files.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) ThrowLastError();
  return files;
}

}  // namespace Platform
