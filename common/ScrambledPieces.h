#pragma once
// A secret of the build as the program keeps it: two pieces of scrambled bytes, made
// by the build with keys drawn afresh each time it generates them
// (cmake/PellokinBuildSecrets.cmake), so that the secret never stands in the program
// in the clear. Byte i of the secret is stored as ((c + (i & IndexMask)) mod 256) XOR Key.

#include <cstdint>
#include <span>

#include "common/SecretBytes.h"

struct TScrambledPieces {
  std::span<const uint8_t> First;
  std::span<const uint8_t> Second;
  uint8_t Key;
  uint8_t IndexMask;
};

// The secret, at the moment of use, in a buffer that is wiped when it goes.
TSecretBytes AssembleScrambledPieces(const TScrambledPieces& pieces);
