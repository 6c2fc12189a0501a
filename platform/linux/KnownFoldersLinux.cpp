#include <glib.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace Platform {

std::optional<std::string> QueryKnownFolder(TKnownFolder folder) {
  switch (folder) {
    case TKnownFolder::Pictures: {
      const std::string home = GetHomeFolder();
      // A disabled XDG folder is reported as the home folder: then $HOME/Pictures serves.
      if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
          pictures && *pictures && IsUsablePicturesFolder(pictures, home))
        return std::string(pictures);
      if (home.empty()) return std::nullopt;
      return home + "/Pictures";
    }
    case TKnownFolder::RoamingAppData:
      return std::string(g_get_user_config_dir());
    case TKnownFolder::LocalAppData: {
      // Only an absolute XDG_DATA_HOME counts, as the XDG base directory rules say: a
      // relative one (or "~/..." taken literally) would put the store wherever the
      // program happens to be started.
      if (const char* data = g_getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data);
      const std::string home = GetHomeFolder();
      if (home.empty()) return std::nullopt;
      return home + "/.local/share";
    }
  }
  return std::nullopt;
}

std::string GetHomeFolder() {
  const char* home = g_get_home_dir();
  return home ? std::string(home) : std::string();
}

std::string QueryExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string path(buffer, static_cast<size_t>(length));
  const size_t slash = path.find_last_of('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The folder beside the executable is used when the program may write there: into the
// folder itself when it exists, else into the executable's folder that would hold it.
// Otherwise (a package installed the program into a read-only system folder) the
// data lives in the user's own data folder.
std::optional<std::string> QueryProgramDataFallback(const std::string& executableFolder, const std::string& beside,
                                                    std::string_view name) {
  const std::string& probe = ::access(beside.c_str(), F_OK) == 0 ? beside : executableFolder;
  if (::access(probe.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  const std::optional<std::string> data = GetKnownFolder(TKnownFolder::LocalAppData);
  if (!data) return std::nullopt;
  return JoinPath(JoinPath(*data, "pellokin"), name);
}

}  // namespace Platform
