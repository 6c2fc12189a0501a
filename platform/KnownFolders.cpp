#include "platform/KnownFolders.h"

#include <array>
#include <utility>

namespace Platform {

std::optional<std::string> QueryKnownFolder(TKnownFolder folder);  // per-platform backend

namespace {
std::array<std::optional<std::string>, 3>& Overrides() {
  static std::array<std::optional<std::string>, 3> overrides;
  return overrides;
}
}  // namespace

std::optional<std::string> GetKnownFolder(TKnownFolder folder) {
  const auto& forced = Overrides()[static_cast<size_t>(folder)];
  if (forced) return forced->empty() ? std::nullopt : forced;
  return QueryKnownFolder(folder);
}

void SetKnownFolderOverride(TKnownFolder folder, std::optional<std::string> path) {
  Overrides()[static_cast<size_t>(folder)] = std::move(path);
}

}  // namespace Platform
