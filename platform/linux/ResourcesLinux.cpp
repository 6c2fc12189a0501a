#include "platform/Resources.h"
#include "platform/linux/ResourceRegistry.h"

#include <map>
#include <string>

namespace Platform {

namespace {
// A function-local static, so registrations from static initialisers in other
// objects find it constructed whatever their order.
std::map<std::string, std::span<const uint8_t>, std::less<>>& Registry() {
  static std::map<std::string, std::span<const uint8_t>, std::less<>> registry;
  return registry;
}
}  // namespace

bool RegisterRcDataResource(std::string_view name, std::span<const uint8_t> bytes) {
  Registry().insert_or_assign(std::string(name), bytes);
  return true;
}

std::optional<std::span<const uint8_t>> FindRcDataResource(std::string_view name) {
  const auto& registry = Registry();
  auto found = registry.find(name);
  if (found == registry.end()) return std::nullopt;
  return found->second;
}

}  // namespace Platform
