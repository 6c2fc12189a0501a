#pragma once
// Where the single instance's socket lives without a session bus: a folder that only
// this user can enter, so that no other user can bind the name first, connect to it,
// or even see it.

#include <optional>
#include <string>

namespace Ui::Gtk {

// A folder that exists, is no link, belongs to this user and lets nobody else in
// (no group or other permission bits).
bool IsOwnPrivateFolder(const std::string& path);

// "pellokin-<uid>" in the parent folder, made 0700 when missing and checked as above.
// Nothing when another user made it first.
std::optional<std::string> OwnFolderIn(const std::string& parent);

// $XDG_RUNTIME_DIR when it is absolute and such a folder; else "pellokin-<uid>" in the
// temporary folder, made 0700 when missing and then checked the same way. Nothing when
// neither serves (another user made the temporary one first).
std::optional<std::string> InstanceSocketFolder();

}  // namespace Ui::Gtk
