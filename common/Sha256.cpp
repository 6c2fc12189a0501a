/*
 * Computes SHA-256 through the Windows CNG functions and writes digests as lower-case hex. Sha256
 * opens the algorithm, feeds the bytes to one hash object and then finishes it. A failing call
 * throws std::runtime_error with the call's name and status, so no unfinished digest is returned.
 */
#include "common/Sha256.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/TextUtil.h"
#include "platform/BcryptHandles.h"

namespace {

void Check(NTSTATUS status, const char* call) {
  if (!BCRYPT_SUCCESS(status))
    throw std::runtime_error(std::string(call) + " failed: 0x" + StatusHex(static_cast<uint32_t>(status)));
}

}  // namespace

TSha256Digest Sha256(std::span<const uint8_t> bytes) {
  Platform::TBcryptAlgorithm algorithm;
  Check(algorithm.Open(BCRYPT_SHA256_ALGORITHM, 0), "BCryptOpenAlgorithmProvider");
  Platform::TBcryptHash hash;
  Check(hash.Create(algorithm.Get()), "BCryptCreateHash");
  // The API counts in 32-bit lengths; longer ranges go in slices.
  constexpr size_t kSlice = std::numeric_limits<ULONG>::max() / 2;
  // Slices continue the same hash, so the cuts do not change the digest. Empty input skips the
  // loop and gives the digest of zero bytes.
  for (size_t offset = 0; offset < bytes.size(); offset += kSlice) {
    size_t part = std::min(kSlice, bytes.size() - offset);
    Check(BCryptHashData(hash.Get(), const_cast<PUCHAR>(bytes.data() + offset), static_cast<ULONG>(part), 0),
          "BCryptHashData");
  }
  TSha256Digest digest{};
  Check(BCryptFinishHash(hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0), "BCryptFinishHash");
  return digest;
}

std::string DigestToHex(const TSha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (uint8_t byte : digest) {
    // High half first: 0xA5 becomes "a5".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) { return DigestToHex(Sha256(bytes)); }
