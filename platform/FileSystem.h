#pragma once
// File-system services with UTF-8 paths. Failures are raised as EFileError carrying
// the platform's own message (strerror on Linux, FormatMessage on Windows).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's path separator: '\' on Windows, '/' on Linux.
char PathDelimiter();
// A separator of the system: '\' or '/' on Windows, '/' on Linux.
bool IsPathDelimiter(char c);

// True when a path component holds a character that the platform refuses in paths:
// every control character (codes 0 to 31) and, on Windows, < > " | ? *.
bool HasInvalidPathChars(std::string_view text);

// Folder + separator + name (no separator added when the folder already ends in one).
// Raises EFileError("Illegal characters in path.") for a refused character in either part.
std::string JoinPath(std::string_view folder, std::string_view name);

// Names a drive ("C:...") or begins with a separator of either kind.
bool IsRootedPath(std::string_view path);

// Absolute and lexically normalised: "." and ".." steps resolved, repeated separators
// collapsed, no trailing separator (except for a root). Symbolic links are not followed.
std::string NormalizePath(std::string_view path);

// After normalising both: path lies strictly below folder (Windows ignores letter case).
bool IsPathInsideFolder(std::string_view path, std::string_view folder);

// Two paths name the same folder, compared as text (Windows ignores letter case).
// Meant for paths that ResolveRealPath produced.
bool IsSameFolderPath(std::string_view a, std::string_view b);

// The path with every symbolic link resolved (on Windows also 8.3 names and letter
// case, through the file's final path); empty when the file cannot be opened.
std::string ResolveRealPath(std::string_view path);

// The last component of a path.
std::string ExtractFileName(std::string_view path);
// Everything before the last separator.
std::string ExtractFileDir(std::string_view path);

bool FileExists(std::string_view path);       // an existing regular file
bool DirectoryExists(std::string_view path);  // an existing folder

// Creates the folder with every missing parent. False when it could not; an
// existing folder is fine and keeps its mode. Linux creates folders 0700.
bool CreateDirectories(std::string_view path);

// Writes the bytes to a temporary file in the same folder, then renames it over
// path: a failure leaves an existing file untouched and no partial file behind.
// Linux creates files 0600 (as the next one does).
void WriteFileReplacing(std::string_view path, const void* data, size_t size);

// Creates the file only when nothing of that name exists yet (no file, folder or link)
// and writes the bytes: false, with nothing changed, when the name is taken. A failed
// write raises EFileError and leaves no partial file behind.
bool WriteNewFile(std::string_view path, const void* data, size_t size);

std::vector<uint8_t> ReadWholeFile(std::string_view path);
void DeleteFileAt(std::string_view path);

struct TFolderEntry {
  std::string Name;
  bool HasInfo = false;  // the size and time below could be read
  uint64_t Size = 0;
  int64_t LastWriteUnixSeconds = 0;
  bool IsLink = false;  // a symbolic link (or other reparse point): it may lead elsewhere
};

// The regular files directly in a folder, in the order in which the system lists them;
// a link counts by what it leads to, and is marked.
std::vector<TFolderEntry> ListFiles(std::string_view folder);

}  // namespace Platform
