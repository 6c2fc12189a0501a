/*
 * Turns hex and text into bytes and wraps the BCrypt handles, so that a test can encrypt or
 * decrypt in one call. TAesKey opens its provider through TAlg, sets the chaining mode and then
 * generates the key; RunCipher uses that key twice, first to ask for the size and then to process
 * the data. The handle classes keep the status of the creating call instead of throwing, so a test
 * can expect a failure as well as a success.
 */
#pragma once
// Helpers for the tests of the BCrypt calls: vectors, an AES key made the way the
// system makes it, and one encrypt or decrypt with its size query.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bcrypt.h"

namespace BcryptTesting {

using TBytes = std::vector<uint8_t>;

// Reads two digits at a time and drops an odd last one: "0a1" gives the single byte 10.
inline TBytes FromHex(const std::string& hex) {
  TBytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline TBytes FromText(const std::string& text) { return TBytes(text.begin(), text.end()); }

// Owns one provider handle. Copying is deleted because a second owner would close the same handle
// again.
class TAlg {
 public:
  TAlg(LPCWSTR id, ULONG flags) { FStatus = BCryptOpenAlgorithmProvider(&FHandle, id, nullptr, flags); }
  ~TAlg() {
    if (FHandle != nullptr) BCryptCloseAlgorithmProvider(FHandle, 0);
  }
  TAlg(const TAlg&) = delete;
  TAlg& operator=(const TAlg&) = delete;
  BCRYPT_ALG_HANDLE Get() const { return FHandle; }
  NTSTATUS Status() const { return FStatus; }

 private:
  BCRYPT_ALG_HANDLE FHandle = nullptr;
  NTSTATUS FStatus = 0;
};

// An AES key in a key object buffer of ObjectLength bytes, as the system makes it.
class TAesKey {
 public:
  explicit TAesKey(const TBytes& key) : FAlg(BCRYPT_AES_ALGORITHM, 0) {
    EXPECT_EQ(FAlg.Status(), STATUS_SUCCESS);
    // The property call wants a writable pointer, hence the local copy, and a length in bytes that
    // includes the closing null.
    std::wstring mode = BCRYPT_CHAIN_MODE_CBC;
    EXPECT_EQ(BCryptSetProperty(FAlg.Get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode.data()),
                                static_cast<ULONG>((mode.size() + 1) * sizeof(wchar_t)), 0),
              STATUS_SUCCESS);
    // The provider alone knows how large a key object is. The buffer must have that size before
    // the key is generated, because the key lives in it.
    ULONG objectLength = 0, got = 0;
    EXPECT_EQ(BCryptGetProperty(FAlg.Get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength),
                                sizeof objectLength, &got, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(got, 4u);
    FObject.resize(objectLength);
    TBytes secret = key;
    FStatus = BCryptGenerateSymmetricKey(FAlg.Get(), &FKey, FObject.data(), objectLength, secret.data(),
                                         static_cast<ULONG>(secret.size()), 0);
  }
  // The body runs before the members are destroyed, so the key goes while its buffer and its
  // provider still exist.
  ~TAesKey() {
    if (FKey != nullptr) BCryptDestroyKey(FKey);
  }
  TAesKey(const TAesKey&) = delete;
  TAesKey& operator=(const TAesKey&) = delete;
  BCRYPT_KEY_HANDLE Get() const { return FKey; }
  NTSTATUS Status() const { return FStatus; }

 private:
  TAlg FAlg;
  TBytes FObject;
  BCRYPT_KEY_HANDLE FKey = nullptr;
  NTSTATUS FStatus = 0;
};

inline const TBytes kNistKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
inline const TBytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
inline const TBytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
inline const TBytes kNistCipher = FromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

// Iv is the vector as the second call left it, or the one passed in when the size query failed.
struct TCipherResult {
  NTSTATUS Status;
  TBytes Output;
  TBytes Iv;
};

inline TCipherResult RunCipher(bool encrypt, const TAesKey& key, TBytes input, TBytes iv, ULONG flags) {
  auto call = encrypt ? BCryptEncrypt : BCryptDecrypt;
  ULONG size = 0;
  // The size query works on a copy, so the real call below starts from the caller's vector
  // whatever the query does to it.
  TBytes ivCopy = iv;
  NTSTATUS status = call(key.Get(), input.data(), static_cast<ULONG>(input.size()), nullptr, ivCopy.data(),
                         static_cast<ULONG>(ivCopy.size()), nullptr, 0, &size, flags);
  if (!BCRYPT_SUCCESS(status)) return {status, {}, iv};
  TBytes output(size);
  ULONG written = 0;
  status = call(key.Get(), input.data(), static_cast<ULONG>(input.size()), nullptr, iv.data(),
                static_cast<ULONG>(iv.size()), output.data(), static_cast<ULONG>(output.size()), &written, flags);
  // The size query may answer more than is written: 17 bytes padded to 32 ask for 32 on decryption
  // but yield 17. A failed call leaves no output.
  output.resize(BCRYPT_SUCCESS(status) ? written : 0);
  return {status, output, iv};
}

}  // namespace BcryptTesting
