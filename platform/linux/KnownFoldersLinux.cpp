#include <glib.h>
#include <unistd.h>

#include <climits>
#include <string>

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
    case TKnownFolder::LocalAppData:
      return std::string(g_get_user_data_dir());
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

}  // namespace Platform
