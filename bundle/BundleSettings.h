#pragma once
// The values that the build compiles in alongside the bundle resource: the
// expected digest of the resource, the key-derivation salt, the initialisation
// vector and the pass phrase. They are settings of the build (see
// bundle/README.md), generated into the build folder, never text of the source.
// The last three are secrets: the program keeps them only as scrambled pieces and
// assembles them for the key derivation alone.

#include <functional>
#include <string_view>

#include "common/SecretBytes.h"

// The secret settings as text, each in a buffer that is wiped when it goes.
struct TBundleSecrets {
  TSecretBytes SaltHex;     // 32 hex digits
  TSecretBytes IvHex;       // 32 hex digits
  TSecretBytes PassPhrase;  // 18 ASCII characters
};

struct TBundleSettings {
  std::string_view ExpectedDigestHex;  // 64 hex digits; empty or all "0" switches the check off
  std::function<TBundleSecrets()> AssembleSecrets;
};

inline constexpr unsigned kBundlePbkdf2Iterations = 120000;

// The object that embeds the resource registers its settings before main runs.
// Returns true so that the registration can initialise a static.
bool RegisterBuiltInBundleSettings(const TBundleSettings* settings);
// Null when the program was linked without a bundle resource.
const TBundleSettings* BuiltInBundleSettings();
