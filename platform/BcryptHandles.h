#pragma once
// Owners of BCrypt handles: each releases its handle when it goes (or on Reset).
// They wrap the call that creates the handle and stay empty when that call fails;
// what a failure means, and its message, stays with the caller.

#include <utility>

#include "platform/Bcrypt.h"

namespace Platform {

template <typename THandle, typename TRelease>
class TBcryptOwner {
 public:
  TBcryptOwner() = default;
  ~TBcryptOwner() { Reset(); }
  TBcryptOwner(const TBcryptOwner&) = delete;
  TBcryptOwner& operator=(const TBcryptOwner&) = delete;

  THandle Get() const { return FHandle; }
  void Reset() {
    if (FHandle != nullptr) TRelease{}(std::exchange(FHandle, nullptr));
  }

 protected:
  // Keeps the handle only when the creating call succeeded.
  NTSTATUS Keep(NTSTATUS status) {
    if (!BCRYPT_SUCCESS(status)) FHandle = nullptr;
    return status;
  }
  THandle FHandle = nullptr;
};

struct TCloseAlgorithmProvider {
  void operator()(BCRYPT_ALG_HANDLE handle) const { BCryptCloseAlgorithmProvider(handle, 0); }
};
struct TDestroyKey {
  void operator()(BCRYPT_KEY_HANDLE handle) const { BCryptDestroyKey(handle); }
};
struct TDestroyHash {
  void operator()(BCRYPT_HASH_HANDLE handle) const { BCryptDestroyHash(handle); }
};

class TBcryptAlgorithm : public TBcryptOwner<BCRYPT_ALG_HANDLE, TCloseAlgorithmProvider> {
 public:
  NTSTATUS Open(LPCWSTR algorithm, ULONG flags) {
    Reset();
    return Keep(BCryptOpenAlgorithmProvider(&FHandle, algorithm, nullptr, flags));
  }
};

// The key lives in the caller's key-object buffer, which must outlive this owner.
class TBcryptKey : public TBcryptOwner<BCRYPT_KEY_HANDLE, TDestroyKey> {
 public:
  NTSTATUS Generate(BCRYPT_ALG_HANDLE algorithm, PUCHAR keyObject, ULONG keyObjectLength, PUCHAR secret,
                    ULONG secretLength) {
    Reset();
    return Keep(BCryptGenerateSymmetricKey(algorithm, &FHandle, keyObject, keyObjectLength, secret, secretLength, 0));
  }
};

class TBcryptHash : public TBcryptOwner<BCRYPT_HASH_HANDLE, TDestroyHash> {
 public:
  NTSTATUS Create(BCRYPT_ALG_HANDLE algorithm) {
    Reset();
    return Keep(BCryptCreateHash(algorithm, &FHandle, nullptr, 0, nullptr, 0, 0));
  }
};

}  // namespace Platform
