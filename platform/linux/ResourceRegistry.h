#pragma once
// Linux stand-in for the executable's resource table: objects that embed data in
// the executable register it here by name, before main runs, and
// Platform::FindRcDataResource finds it.

#include <cstdint>
#include <span>
#include <string_view>

namespace Platform {

// Returns true so that a registration can initialise a static. A second
// registration of a name replaces the first.
bool RegisterRcDataResource(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace Platform
