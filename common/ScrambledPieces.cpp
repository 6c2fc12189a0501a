/*
 * Joins the two pieces into one buffer while undoing the scrambling; the index runs on across
 * both, so their order matters.
 */
#include "common/ScrambledPieces.h"

TSecretBytes AssembleScrambledPieces(const TScrambledPieces& pieces) {
  TSecretBytes secret(pieces.First.size() + pieces.Second.size());
  size_t i = 0;
  for (const std::span<const uint8_t> piece : {pieces.First, pieces.Second}) {
    for (const uint8_t stored : piece) {
      secret.Data()[i] = static_cast<uint8_t>((stored ^ pieces.Key) - (i & pieces.IndexMask));
      ++i;
    }
  }
  return secret;
}
