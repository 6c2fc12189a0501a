// Path text rules shared by both platforms.
#include "platform/FileSystem.h"

namespace Platform {

// An empty folder gets no separator, so the name stays relative instead of becoming rooted.
std::string JoinPath(std::string_view folder, std::string_view name) {
  if (HasInvalidPathChars(folder) || HasInvalidPathChars(name)) throw EFileError("Illegal characters in path.");
  std::string joined(folder);
  if (!joined.empty() && !IsPathDelimiter(joined.back())) joined.push_back(PathDelimiter());
  joined.append(name);
  return joined;
}

// Both separators count on either platform, and a drive needs no separator after it: "C:a" is
// rooted.
bool IsRootedPath(std::string_view path) {
  if (path.empty()) return false;
  if (path.front() == '/' || path.front() == '\\') return true;
  const bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return path.size() >= 2 && driveLetter && path[1] == ':';
}

std::string ExtractFileName(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsPathDelimiter(path[i - 1])) --i;
  return std::string(path.substr(i));
}

// Drops the last separator unless it is the first character: "/a/b" gives "/a", "/a" gives "/",
// and "a" gives an empty text.
std::string ExtractFileDir(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsPathDelimiter(path[i - 1])) --i;
  if (i == 0) return {};
  return std::string(path.substr(0, i == 1 ? 1 : i - 1));
}

}  // namespace Platform
