#pragma once
// The program's own embedded resources, found by type and name. Only raw data
// resources (type RCDATA) are used.
//
// Windows: a real RCDATA resource of the executable (compiled in with windres).
// Linux: data embedded in the executable by the build and registered under its
// name (platform/linux/ResourceRegistry.h); see bundle/README.md for how a
// program links one.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Platform {

// The bytes of the RCDATA resource `name`, valid for the life of the process and
// never copied; std::nullopt when the program has no such resource. A resource
// of size 0 gives an empty span.
std::optional<std::span<const uint8_t>> FindRcDataResource(std::string_view name);

}  // namespace Platform
