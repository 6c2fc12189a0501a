#pragma once
// A byte buffer for key material: overwritten with zeros when it goes, whichever
// way the scope is left. It never reallocates (the size is fixed at creation), so
// no copy of the secret is left behind in freed memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/SecureZero.h"

class TSecretBytes {
 public:
  explicit TSecretBytes(size_t size) : FBytes(size) {}
  TSecretBytes(std::span<const uint8_t> bytes) : FBytes(bytes.begin(), bytes.end()) {}
  ~TSecretBytes() { Wipe(); }
  TSecretBytes(const TSecretBytes&) = delete;
  TSecretBytes& operator=(const TSecretBytes&) = delete;
  // Moving hands the buffer over; nothing of it stays behind in the source.
  TSecretBytes(TSecretBytes&& other) noexcept : FBytes(std::move(other.FBytes)) { other.FBytes.clear(); }
  TSecretBytes& operator=(TSecretBytes&& other) noexcept {
    if (this != &other) {
      Wipe();
      FBytes = std::move(other.FBytes);
      other.FBytes.clear();
    }
    return *this;
  }

  uint8_t* Data() { return FBytes.data(); }
  const uint8_t* Data() const { return FBytes.data(); }
  size_t Size() const { return FBytes.size(); }
  std::span<const uint8_t> View() const { return FBytes; }
  void Wipe() { Platform::SecureZeroContents(FBytes); }

 private:
  std::vector<uint8_t> FBytes;
};
