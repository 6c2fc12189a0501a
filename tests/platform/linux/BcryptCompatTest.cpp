// The Linux BCrypt layer where it must behave as Windows does and Wine does not
// show it: exact failure codes, padding checks, the chained vector, and the key
// material living in the caller's key object buffer.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/BcryptTestSupport.h"

namespace {

using namespace BcryptTesting;

// Drives the BCrypt calls with the NIST key, vector and blocks, through RunCipher where a result
// is enough and by direct calls where a test needs its own buffers. Each test creates its own
// handles, so their order does not matter. This block is the vector expected after a call: CBC
// chains on the preceding ciphertext block, so a next call with the same vector buffer carries the
// message on.
const TBytes kLastCipherBlock(kNistCipher.end() - 16, kNistCipher.end());

TEST(BcryptCompatTest, EncryptAndDecryptLeaveTheLastCipherBlockInTheVector) {
  TAesKey key(kNistKey);
  EXPECT_EQ(RunCipher(true, key, kNistPlain, kNistIv, 0).Iv, kLastCipherBlock);
  // Decryption also ends with the ciphertext block, not the plaintext one, because that is what
  // the next block would be XORed with.
  EXPECT_EQ(RunCipher(false, key, kNistCipher, kNistIv, 0).Iv, kLastCipherBlock);
}

TEST(BcryptCompatTest, DecryptsInPlace) {
  TAesKey key(kNistKey);
  TBytes buffer = kNistCipher, iv = kNistIv;
  ULONG written = 0;
  // Input and output are the same buffer, so each ciphertext block must be kept before it is
  // overwritten: the next block and the final vector need it. With flags 0 nothing is unpadded and
  // all 64 bytes come back.
  ASSERT_EQ(BCryptDecrypt(key.Get(), buffer.data(), 64, nullptr, iv.data(), 16, buffer.data(), 64, &written, 0),
            STATUS_SUCCESS);
  EXPECT_EQ(buffer, kNistPlain);
  EXPECT_EQ(iv, kLastCipherBlock);
}

TEST(BcryptCompatTest, BadPaddingOrWrongKeyIsADataError) {
  TAesKey key(kNistKey);
  // The NIST plaintext ends in 0x10, a pad count of 16 that the bytes before it do not repeat.
  EXPECT_EQ(RunCipher(false, key, kNistCipher, kNistIv, BCRYPT_BLOCK_PADDING).Status, STATUS_DATA_ERROR);

  // The 14 bytes of text are padded with two bytes of value 2.
  TCipherResult encrypted = RunCipher(true, key, FromText("some plaintext"), kNistIv, BCRYPT_BLOCK_PADDING);
  TBytes otherKey = kNistKey;
  // One changed key bit garbles the whole deciphered block, and with these fixed inputs the
  // outcome is the same on each run.
  otherKey[0] ^= 1;
  TAesKey wrong(otherKey);
  EXPECT_EQ(RunCipher(false, wrong, encrypted.Output, kNistIv, BCRYPT_BLOCK_PADDING).Status, STATUS_DATA_ERROR);
}

TEST(BcryptCompatTest, FailureCodesAreTheWindowsOnes) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, L"NO-SUCH-ALGORITHM", nullptr, 0), STATUS_NOT_FOUND);
  EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, BCRYPT_AES_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
            STATUS_INVALID_PARAMETER);
  EXPECT_EQ(BCryptCloseAlgorithmProvider(nullptr, 0), STATUS_INVALID_HANDLE);

  TAlg aes(BCRYPT_AES_ALGORITHM, 0);
  std::wstring ecb = L"ChainingModeECB";
  // The size is in bytes and counts the closing zero: 16 characters for the 15 of the name.
  EXPECT_EQ(BCryptSetProperty(aes.Get(), BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(ecb.data()),
                              static_cast<ULONG>((ecb.size() + 1) * sizeof(wchar_t)), 0),
            STATUS_NOT_SUPPORTED);
  ULONG value = 0, got = 0;
  // Two bytes are offered for a four-byte ULONG.
  EXPECT_EQ(BCryptGetProperty(aes.Get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&value), 2, &got, 0),
            STATUS_BUFFER_TOO_SMALL);

  TAlg sha(BCRYPT_SHA256_ALGORITHM, 0);
  TBytes out(32);
  // The handle was opened without the HMAC flag, which the derivation needs. The iteration count
  // of 1 is valid, so the handle alone is at fault; the call below turns this round, with a proper
  // handle and zero iterations.
  EXPECT_EQ(BCryptDeriveKeyPBKDF2(sha.Get(), nullptr, 0, nullptr, 0, 1, out.data(), 32, 0), STATUS_INVALID_HANDLE);
  TAlg prf(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  EXPECT_EQ(BCryptDeriveKeyPBKDF2(prf.Get(), nullptr, 0, nullptr, 0, 0, out.data(), 32, 0), STATUS_INVALID_PARAMETER);
}

TEST(BcryptCompatTest, KeyMaterialLivesInTheCallersKeyObjectUntilDestroyed) {
  TAlg aes(BCRYPT_AES_ALGORITHM, 0);
  ULONG objectLength = 0, got = 0;
  ASSERT_EQ(BCryptGetProperty(aes.Get(), BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectLength), 4, &got, 0),
            STATUS_SUCCESS);
  TBytes object(objectLength), secret = kNistKey;
  BCRYPT_KEY_HANDLE key = nullptr;
  ASSERT_EQ(BCryptGenerateSymmetricKey(aes.Get(), &key, object.data(), objectLength, secret.data(), 32, 0),
            STATUS_SUCCESS);
  // Looks for the 32 raw key bytes as one unbroken run.
  EXPECT_NE(std::search(object.begin(), object.end(), kNistKey.begin(), kNistKey.end()), object.end());
  ASSERT_EQ(BCryptDestroyKey(key), STATUS_SUCCESS);
  // The buffer belongs to the test and outlives the key handle, so it can still be searched after
  // the destroy call.
  EXPECT_EQ(std::search(object.begin(), object.end(), kNistKey.begin(), kNistKey.end()), object.end());
}

}  // namespace
