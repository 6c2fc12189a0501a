#pragma once
// The user's folders and the executable's folder, as full UTF-8 paths.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

enum class TKnownFolder {
  Pictures,        // Windows FOLDERID_Pictures; Linux the XDG pictures folder, else $HOME/Pictures;
                   // either only when IsUsablePicturesFolder accepts it
  RoamingAppData,  // Windows FOLDERID_RoamingAppData; Linux the XDG config home
  LocalAppData,    // Windows FOLDERID_LocalAppData; Linux the XDG data home
};

// Empty when the system cannot report the folder.
std::optional<std::string> GetKnownFolder(TKnownFolder folder);

// The user's profile (home) folder.
std::string GetHomeFolder();

// Whether a folder that the system reports as the Pictures folder can serve as one.
// Albums are made inside it, so the home folder itself, a folder above it or a root
// cannot (xdg-user-dirs reports a disabled folder as "$HOME/"): such a folder counts
// as unknown. An empty home leaves only the root test.
bool IsUsablePicturesFolder(std::string_view pictures, std::string_view home);

// The folder that holds the running executable.
std::string GetExecutableFolder();

// The folder called name that holds the program's own data: beside the executable
// wherever the program may write there (a build tree, a copied folder). An installed
// program's folder is read-only for the user; there it is name inside the user's own
// data folder instead: "pellokin" in the XDG data home on Linux, "Pellokin" in the local
// application-data folder on Windows (made private to the user).
std::string GetProgramDataFolder(std::string_view name);

// Tests point a known folder somewhere else (a temporary folder); an empty text makes
// it unavailable, std::nullopt returns it to the system's answer.
void SetKnownFolderOverride(TKnownFolder folder, std::optional<std::string> path);

// Tests put the executable's folder somewhere else (a temporary folder);
// std::nullopt returns it to the running executable's real folder.
void SetExecutableFolderOverride(std::optional<std::string> path);

}  // namespace Platform
