/*
 * Answers folder lookups from process-wide overrides first and from the platform backend
 * otherwise. Overrides are read on each call, so a change shows at the next lookup. The program
 * data folder is derived from the executable's folder, so overriding the latter moves both unless
 * the backend names a fallback.
 */
#include "platform/KnownFolders.h"

#include <array>
#include <utility>

#include "platform/FileSystem.h"

namespace Platform {

std::optional<std::string> QueryKnownFolder(TKnownFolder folder);  // per-platform backend
std::string QueryExecutableFolder();                                // per-platform backend
// Where the program's data goes instead of beside the executable, or nothing.
std::optional<std::string> QueryProgramDataFallback(const std::string& executableFolder, const std::string& beside,
                                                    std::string_view name);  // per-platform backend

namespace {
// Indexed by the enum's numeric value, so every TKnownFolder value must stay below 3.
std::array<std::optional<std::string>, 3>& Overrides() {
  static std::array<std::optional<std::string>, 3> overrides;
  return overrides;
}

std::optional<std::string>& ExecutableFolderOverride() {
  static std::optional<std::string> folder;
  return folder;
}
}  // namespace

std::optional<std::string> GetKnownFolder(TKnownFolder folder) {
  const auto& forced = Overrides()[static_cast<size_t>(folder)];
  // No override asks the system, an empty one reports the folder as missing, and any other text is
  // the answer.
  if (forced) return forced->empty() ? std::nullopt : forced;
  return QueryKnownFolder(folder);
}

void SetKnownFolderOverride(TKnownFolder folder, std::optional<std::string> path) {
  Overrides()[static_cast<size_t>(folder)] = std::move(path);
}

bool IsUsablePicturesFolder(std::string_view pictures, std::string_view home) {
  if (pictures.empty()) return false;
  const std::string folder = NormalizePath(pictures);
  // A root is its own parent.
  if (IsSameFolderPath(NormalizePath(folder + PathDelimiter() + ".."), folder)) return false;
  if (home.empty()) return true;
  // Refuses the home folder and anything above it: with home "/home/u", both "/home/u" and "/home"
  // fail while "/home/u/Pictures" passes.
  return !IsSameFolderPath(NormalizePath(home), folder) && !IsPathInsideFolder(home, folder);
}

std::string GetExecutableFolder() {
  if (const auto& forced = ExecutableFolderOverride()) return *forced;
  return QueryExecutableFolder();
}

std::string GetProgramDataFolder(std::string_view name) {
  const std::string executableFolder = GetExecutableFolder();
  // Joined before the fallback is asked, so a name with refused characters raises EFileError
  // either way.
  std::string beside = JoinPath(executableFolder, name);
  if (auto elsewhere = QueryProgramDataFallback(executableFolder, beside, name)) return std::move(*elsewhere);
  return beside;
}

void SetExecutableFolderOverride(std::optional<std::string> path) { ExecutableFolderOverride() = std::move(path); }

}  // namespace Platform
