#pragma once
// The values that the build compiles in alongside the bundle resource: the
// expected digest of the resource, the key-derivation salt, the initialisation
// vector and the pass phrase. They are settings of the build (see
// bundle/README.md), generated into the build folder, never text of the source.

#include <string_view>

struct TBundleSettings {
  std::string_view ExpectedDigestHex;  // 64 hex digits; empty or all "0" switches the check off
  std::string_view SaltHex;            // 32 hex digits
  std::string_view IvHex;              // 32 hex digits
  std::string_view PassPhrase;         // 18 ASCII characters
};

inline constexpr unsigned kBundlePbkdf2Iterations = 120000;

// The object that embeds the resource registers its settings before main runs.
// Returns true so that the registration can initialise a static.
bool RegisterBuiltInBundleSettings(const TBundleSettings* settings);
// Null when the program was linked without a bundle resource.
const TBundleSettings* BuiltInBundleSettings();
