#include "common/Sha256.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/TextUtil.h"
#include "platform/Bcrypt.h"

namespace {

void Check(NTSTATUS status, const char* call) {
  if (!BCRYPT_SUCCESS(status))
    throw std::runtime_error(std::string(call) + " failed: 0x" + StatusHex(static_cast<uint32_t>(status)));
}

class TAlgorithmHandle {
 public:
  TAlgorithmHandle() {
    Check(BCryptOpenAlgorithmProvider(&FHandle, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
  }
  ~TAlgorithmHandle() { BCryptCloseAlgorithmProvider(FHandle, 0); }
  TAlgorithmHandle(const TAlgorithmHandle&) = delete;
  TAlgorithmHandle& operator=(const TAlgorithmHandle&) = delete;
  BCRYPT_ALG_HANDLE Get() const { return FHandle; }

 private:
  BCRYPT_ALG_HANDLE FHandle = nullptr;
};

class THashHandle {
 public:
  explicit THashHandle(BCRYPT_ALG_HANDLE algorithm) {
    Check(BCryptCreateHash(algorithm, &FHandle, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash");
  }
  ~THashHandle() { BCryptDestroyHash(FHandle); }
  THashHandle(const THashHandle&) = delete;
  THashHandle& operator=(const THashHandle&) = delete;
  BCRYPT_HASH_HANDLE Get() const { return FHandle; }

 private:
  BCRYPT_HASH_HANDLE FHandle = nullptr;
};

}  // namespace

TSha256Digest Sha256(std::span<const uint8_t> bytes) {
  TAlgorithmHandle algorithm;
  THashHandle hash(algorithm.Get());
  // The API counts in 32-bit lengths; longer ranges go in slices.
  constexpr size_t kSlice = std::numeric_limits<ULONG>::max() / 2;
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
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) { return DigestToHex(Sha256(bytes)); }
