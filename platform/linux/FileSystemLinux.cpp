/*
 * Implements the file system layer on POSIX calls. Functions that read, write, delete or list
 * throw EFileError with the system's message on failure, while the queries and CreateDirectories
 * report it through their return value. Functions that hand a path to the system first refuse
 * control characters, through HasInvalidPathChars. Descriptors are held by TFd, so a throw on the
 * way does not leak them. Path comparison works on text alone through NormalizePath; only
 * ResolveRealPath asks the system to follow links.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/FileSystem.h"

namespace Platform {
namespace {

// Takes the error as an argument because errno may change during later calls.
[[noreturn]] void ThrowErrno(int error) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in the buffer.
  const char* message = strerror_r(error, buffer, sizeof buffer);
  throw EFileError(message);
}

class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }
  // Gives up ownership: the destructor then sees -1 and closes nothing.
  int Release() { return std::exchange(FFd, -1); }

 private:
  int FFd;
};

struct TDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// write may accept fewer bytes than asked, so the loop goes on from where it stopped: of 10 bytes
// with 4 taken, the next call gets the other 6. A signal's interruption is retried.
void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, p, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    p += written;
    size -= static_cast<size_t>(written);
  }
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

}  // namespace

char PathDelimiter() { return '/'; }
bool IsPathDelimiter(char c) { return c == '/'; }

// The cast matters where char is signed: the bytes of UTF-8 text from 0x80 up would be negative
// there and count as below 32. A zero byte is refused too, since it would cut the path short at
// c_str().
bool HasInvalidPathChars(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

// Makes a path absolute and tidy without touching the disk for its parts: "/a/./b/../c/" becomes
// "/a/c". A ".." at the root is dropped, and links are not resolved. An empty path gives the
// current folder.
std::string NormalizePath(std::string_view path) {
  std::string full = !path.empty() && path.front() == '/' ? std::string(path) : CurrentFolder() + "/" + std::string(path);
  // These are views into full, which must stay unchanged until normal is built.
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string normal;
  for (const auto part : parts) {
    normal.push_back('/');
    normal.append(part);
  }
  return normal.empty() ? std::string("/") : normal;
}

bool IsPathInsideFolder(std::string_view path, std::string_view folder) {
  const std::string child = NormalizePath(path);
  std::string parent = NormalizePath(folder);
  // The closing slash keeps "/a/bc" from counting as inside "/a/b". With the longer-than test
  // below, a folder is not inside itself either.
  if (parent != "/") parent.push_back('/');
  return child.size() > parent.size() && child.compare(0, parent.size(), parent) == 0;
}

// Compares byte for byte, so "/a" and "/a/" differ.
bool IsSameFolderPath(std::string_view a, std::string_view b) { return a == b; }

// Follows links, so the path must exist; any failure gives an empty string. realpath allocates the
// result with malloc, hence free.
std::string ResolveRealPath(std::string_view path) {
  if (HasInvalidPathChars(path)) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(std::string(path).c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// stat follows links, so a link to a regular file counts and a dangling one does not.
bool FileExists(std::string_view path) {
  struct stat info {};
  return !HasInvalidPathChars(path) && ::stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat info {};
  return !HasInvalidPathChars(path) && ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates missing parents first by calling itself; the parent != path test ends that where a path
// is its own parent. If another process makes the folder between the check and mkdir, EEXIST with
// a folder in place still counts as success.
bool CreateDirectories(std::string_view path) {
  if (path.empty() || HasInvalidPathChars(path)) return false;
  if (DirectoryExists(path)) return true;
  const std::string parent = ExtractFileDir(path);
  if (!parent.empty() && parent != path && !CreateDirectories(parent)) return false;
  // Private to the user: what the program keeps (photos, screenshots, the web view's
  // data) is nobody else's. An existing folder keeps the mode it has.
  return ::mkdir(std::string(path).c_str(), 0700) == 0 || (errno == EEXIST && DirectoryExists(path));
}

// Writes a temporary file beside the target and renames it over, so a reader finds either the old
// content or the new. It must be in the same folder because rename cannot cross file systems. If
// the target is a link, the link itself is replaced.
void WriteFileReplacing(std::string_view path, const void* data, size_t size) {
  if (HasInvalidPathChars(path)) throw EFileError("Illegal characters in path.");
  // Separates threads of this process, as the process id separates processes; a name left over
  // from earlier gives EEXIST and the next number is tried.
  static std::atomic<unsigned> counter{0};
  const std::string target(path);
  const std::string folder = ExtractFileDir(target);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = (folder.empty() ? std::string() : folder + "/") + ".pellokin-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) ThrowErrno(errno);
  }
  TFd file(fd);
  try {
    WriteAll(file.Get(), data, size);
    // Released before the check, so TFd does not close it again; close can still report a failed
    // write.
    if (::close(file.Release()) != 0) ThrowErrno(errno);
    // A folder in the way must not be replaced (rename would take an empty one).
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ThrowErrno(EISDIR);
    if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno(errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

bool WriteNewFile(std::string_view path, const void* data, size_t size) {
  if (HasInvalidPathChars(path)) throw EFileError("Illegal characters in path.");
  const std::string target(path);
  // O_EXCL makes the existence check and the creation one step, so an existing file is never
  // opened or, below, deleted.
  TFd file(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (file.Get() < 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno);
  }
  try {
    WriteAll(file.Get(), data, size);
    if (::close(file.Release()) != 0) ThrowErrno(errno);
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
  return true;
}

std::vector<uint8_t> ReadWholeFile(std::string_view path) {
  if (HasInvalidPathChars(path)) throw EFileError("Illegal characters in path.");
  TFd file(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) ThrowErrno(errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) ThrowErrno(errno);
  std::vector<uint8_t> bytes;
  // Only a hint: the loop reads until the end, even if the file grew or reports size 0 as those in
  // /proc do.
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

void DeleteFileAt(std::string_view path) {
  if (HasInvalidPathChars(path)) throw EFileError("Illegal characters in path.");
  if (::unlink(std::string(path).c_str()) != 0) ThrowErrno(errno);
}

std::vector<TFolderEntry> ListFiles(std::string_view folder) {
  if (HasInvalidPathChars(folder)) throw EFileError("Illegal characters in path.");
  const std::string base(folder);
  std::unique_ptr<DIR, TDirCloser> dir(::opendir(base.c_str()));
  if (!dir) ThrowErrno(errno);
  std::vector<TFolderEntry> files;
  const int dirFd = ::dirfd(dir.get());
  // readdir returns null both at the end and on failure, and only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    struct stat info {};
    // Follows links: a link to a file is listed with the target's size and time, a link to a
    // folder is skipped.
    const bool hasInfo = ::fstatat(dirFd, entry->d_name, &info, 0) == 0;
    // Only regular files count; an entry whose kind cannot be read is kept without its details.
    if (hasInfo && !S_ISREG(info.st_mode)) continue;
    if (!hasInfo && entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
    TFolderEntry file;
    file.Name = std::string(name);
    file.HasInfo = hasInfo;
    if (entry->d_type == DT_LNK) {
      file.IsLink = true;
    } else if (entry->d_type == DT_UNKNOWN) {
      struct stat own {};
      // Some file systems give no type, so the entry itself is examined; if that fails it is
      // treated as a link.
      file.IsLink = ::fstatat(dirFd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(own.st_mode);
    }
    if (hasInfo) {
      file.Size = static_cast<uint64_t>(info.st_size);
      file.LastWriteUnixSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    }
    files.push_back(std::move(file));
    errno = 0;
  }
  if (errno != 0) ThrowErrno(errno);
  return files;
}

}  // namespace Platform
