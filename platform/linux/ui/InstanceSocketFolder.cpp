/*
 * Picks the runtime folder or a per-user one under the temporary folder, and accepts either only
 * after the same check of owner and permissions.
 */
#include "platform/linux/ui/InstanceSocketFolder.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ui::Gtk {

bool IsOwnPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link to a folder fails S_ISDIR; mode 0750 leaves 050 after
  // the mask and is refused.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

std::optional<std::string> OwnFolderIn(const std::string& parent) {
  const std::string folder = parent + "/pellokin-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);  // an existing one is checked below like a new one
  if (IsOwnPrivateFolder(folder)) return folder;
  return std::nullopt;
}

std::optional<std::string> InstanceSocketFolder() {
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/' && IsOwnPrivateFolder(runtime))
    return std::string(runtime);
  return OwnFolderIn(g_get_tmp_dir());
}

}  // namespace Ui::Gtk
