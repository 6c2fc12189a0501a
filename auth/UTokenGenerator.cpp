/*
 * Derives an AES key and vector from the authentication seed and enciphers the identifier into a
 * Base64 token. GenerateToken tests the identifier and environment, builds the seed and checks its
 * length before GenerateTokenWithSeed does the derivation. Nothing random or time-dependent
 * enters, so equal seed and identifier give an equal token.
 */
#include "auth/UTokenGenerator.h"

#include <stdexcept>

#include "auth/AuthText.h"
#include "auth/UAntiDebug.h"
#include "auth/UAuthSeedProvider.h"
#include "common/Base64.h"
#include "common/Sha256.h"
#include "common/TextUtil.h"
#include "platform/DebugOutput.h"
#include "platform/SecureZero.h"

namespace {
constexpr size_t kSeedLength = 45;
constexpr size_t kIvLength = 16;

// The digest as a byte array that the caller wipes; the library's copy is zeroed here.
std::vector<uint8_t> DigestOf(const std::vector<uint8_t>& bytes) {
  TSha256Digest digest = Sha256(bytes);
  std::vector<uint8_t> result(digest.begin(), digest.end());
  Platform::SecureZero(digest.data(), digest.size());
  return result;
}

}  // namespace

std::vector<uint8_t> StringToUtf16Bytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  // A UTF-8 byte yields at most one code unit, hence two output bytes, so this bound is ample.
  bytes.reserve(text.size() * 4);  // never reallocates, so no stray copy of key material
  ForEachUtf16Unit(text, [&](char16_t unit) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  });
  return bytes;
}

std::string GenerateTokenWithSeed(const std::string& seed, const std::string& identifier) {
  std::string tag;
  std::string keyText;
  std::vector<uint8_t> keyBytes;
  std::vector<uint8_t> digest;
  std::vector<uint8_t> key;
  std::vector<uint8_t> iv;
  std::vector<uint8_t> plaintext;
  const TWipeGuard wipe({&tag, &keyText}, {&keyBytes, &digest, &key, &iv, &plaintext});

  tag.reserve(kSeedTagPositions.size() * 4);
  // A position past the end adds nothing, so a short seed would silently give a shorter tag;
  // GenerateToken rules that out by its length test.
  for (const size_t position : kSeedTagPositions) tag += Utf16Substring(seed, position, 1);
  keyText.reserve(seed.size() + tag.size());
  keyText.append(seed).append(tag);
  // A seed of 45 units and a tag of 5 make 50 units, so 100 bytes are hashed.
  keyBytes = StringToUtf16Bytes(keyText);
  digest = DigestOf(keyBytes);
  // The whole 32-byte digest is the key, which selects AES-256; its first 16 bytes serve again as
  // the vector.
  key = digest;
  iv.assign(digest.begin(), digest.begin() + kIvLength);
  plaintext.assign(identifier.begin(), identifier.end());
  const std::vector<uint8_t> ciphertext = AesCbcEncrypt(plaintext, key, iv);
  // The encoder writes one unbroken line.
  return Base64Encode(ciphertext);
}

std::string GenerateToken(const std::string& identifier) {
  if (IsBlank(identifier)) throw std::runtime_error("[TOKEN_GEN] identifier param is empty");
  if (!IsEnvironmentSafe()) throw std::runtime_error("[TOKEN_GEN] environment check failed");
  std::string seed;
  const TWipeGuard wipe({&seed}, {});
  seed = BuildAuthSeed();
  // Counted in UTF-16 units because a seed character from 128 up takes two bytes, which would
  // inflate size().
  const size_t length = Utf16Length(seed);
  if (length != kSeedLength) throw std::runtime_error("[TOKEN_GEN] initialKey length error: " + std::to_string(length));
  std::string token = GenerateTokenWithSeed(seed, identifier);
  Platform::OutputDebugLine("[TOKEN_GEN] Token generated, len=" + std::to_string(token.size()));
  return token;
}
