#pragma once
// The authentication seed: 45 printable ASCII characters fixed by the build, held only
// as three scrambled pieces and assembled afresh for every use.

#include <cstddef>
#include <cstdint>
#include <string>

// The complete auth_seed_response for a request id, as compact JSON text: the seed
// when the environment check passes and the seed is well formed, else "seed_invalid".
std::string BuildSeedReply(const std::string& requestId);

// The seed assembled from its pieces, without a form test. The caller owns it and
// wipes it with WipeString.
std::string BuildAuthSeed();

// One piece: character i = ((byte i XOR key) - (i AND index mask)) mod 256, as a code
// unit 0..255 (so UTF-8, two bytes from 128 up).
std::string AssembleSeedPiece(const uint8_t* stored, size_t count, uint8_t pieceKey);

// Exactly 45 code units, each from 32 to 126.
bool IsValidSeed(const std::string& seed);
