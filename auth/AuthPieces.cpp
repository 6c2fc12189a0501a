// The one unit that sees the authentication pieces of the build: the seed's three
// pieces, the two response secrets' pieces, their keys and the constants of their
// assembly. The generated header gives them internal linkage, so only the assembly
// below reaches them and no symbol of the program names them.

#include <span>
#include <vector>

#include "AuthBuildPieces.h"
#include "auth/AuthText.h"
#include "auth/UAntiDebug.h"
#include "auth/UAuthResponseProvider.h"
#include "auth/UAuthSeedProvider.h"

namespace {

constexpr size_t kSeedLength = 45;
constexpr size_t kPieceLength = 15;

}  // namespace

std::string AssembleSeedPiece(const uint8_t* stored, size_t count, uint8_t pieceKey) {
  std::string piece;
  piece.reserve(count * 2);  // no reallocation, so no stray copy of a partial piece
  for (size_t i = 0; i < count; ++i) {
    const unsigned value = static_cast<unsigned>(stored[i] ^ pieceKey) - static_cast<unsigned>(i & kSeedIndexMask);
    AppendLatin1Char(piece, static_cast<uint8_t>(value & 0xFF));
  }
  return piece;
}

std::string BuildAuthSeed() {
  const uint8_t* const pieces[] = {kSeedPiece1, kSeedPiece2, kSeedPiece3};
  std::string seed;
  try {
    seed.reserve(kSeedLength * 2);
    for (size_t p = 0; p < 3; ++p) {
      std::string piece;
      const TWipeGuard wipe({&piece}, {});
      piece = AssembleSeedPiece(pieces[p], kPieceLength, kSeedKeys[p]);
      seed += piece;
    }
  } catch (...) {
    WipeString(seed);  // a part-built seed is still a secret
    throw;
  }
  return seed;
}

std::string AssembleSecretWithNibble(std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t key,
                                     uint8_t nibble) {
  const size_t total = first.size() + second.size();
  std::vector<uint8_t> buffer;
  const TWipeGuard wipe({}, {&buffer});
  buffer.reserve(total + total / kSecretGroupSize);
  unsigned count = 0;
  for (const std::span<const uint8_t> piece : {first, second}) {
    for (const uint8_t b : piece) {
      buffer.push_back(static_cast<uint8_t>(b + nibble));
      ++count;
      if (count % kSecretGroupSize == 0)
        buffer.push_back(static_cast<uint8_t>(count * kSecretFillerMultiplier + kSecretFillerAddend + nibble));
    }
  }
  std::string secret;
  secret.reserve(total * 2);
  unsigned position = 0;
  for (const uint8_t b : buffer) {
    if (position == kSecretGroupSize) {
      position = 0;  // a filler
      continue;
    }
    AppendLatin1Char(secret, static_cast<uint8_t>(static_cast<uint8_t>(b - nibble) ^ key));
    ++position;
  }
  return secret;
}

std::string AssembleSecret(std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t key) {
  const auto nibble = static_cast<uint8_t>(GetUnixMillis() & kSecretTimeMask);
  return AssembleSecretWithNibble(first, second, key, nibble);
}

std::string GetResponseSecret1() { return AssembleSecret(kSecret1Piece1, kSecret1Piece2, kSecret1Key); }

std::string GetResponseSecret2() { return AssembleSecret(kSecret2Piece1, kSecret2Piece2, kSecret2Key); }
