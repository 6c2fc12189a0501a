// The BCrypt calls that the system uses, against published vectors. The same tests
// run against Windows' BCrypt (under Wine) and against the Linux layer. Behaviour
// that Wine does not reproduce (exact status codes of some failures, padding
// checks, the chained vector) is pinned for the Linux layer in its own test.

#include <gtest/gtest.h>

#include "tests/platform/BcryptTestSupport.h"

namespace {

using namespace BcryptTesting;

TEST(BcryptTest, Pbkdf2HmacSha256MatchesPublishedVectors) {
  struct TCase {
    std::string Password, Salt;
    ULONGLONG Iterations;
    std::string Expected;
  };
  // The length of Expected also sets how much is derived. 64 hex digits ask for 32 bytes, one
  // SHA-256 block; 80 ask for 40, so the second block is cut short; 128 ask for two full blocks.
  const TCase cases[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  // PBKDF2 is built on HMAC here, so the hash provider has to be opened with the HMAC flag.
  TAlg prf(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  ASSERT_EQ(prf.Status(), STATUS_SUCCESS);
  for (const TCase& c : cases) {
    TBytes password = FromText(c.Password), salt = FromText(c.Salt), expected = FromHex(c.Expected);
    TBytes key(expected.size());
    EXPECT_EQ(BCryptDeriveKeyPBKDF2(prf.Get(), password.data(), static_cast<ULONG>(password.size()), salt.data(),
                                    static_cast<ULONG>(salt.size()), c.Iterations, key.data(),
                                    static_cast<ULONG>(key.size()), 0),
              STATUS_SUCCESS);
    EXPECT_EQ(key, expected) << c.Password << " / " << c.Iterations;
  }
}

TEST(BcryptTest, Pbkdf2AcceptsEmptySaltAndPassphraseAsNoBuffer) {
  TAlg prf(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  TBytes key(32);
  // Null pointers go with zero lengths, and one iteration derives a single 32-byte block.
  ASSERT_EQ(BCryptDeriveKeyPBKDF2(prf.Get(), nullptr, 0, nullptr, 0, 1, key.data(), 32, 0), STATUS_SUCCESS);
  EXPECT_EQ(key, FromHex("f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"));
}

TEST(BcryptTest, Aes256CbcMatchesNistVector) {
  TAesKey key(kNistKey);
  ASSERT_EQ(key.Status(), STATUS_SUCCESS);
  // Without a padding flag the input must be whole blocks. The vector's plaintext is 64 bytes,
  // four blocks, and the ciphertext has the same length.
  TCipherResult encrypted = RunCipher(true, key, kNistPlain, kNistIv, 0);
  ASSERT_EQ(encrypted.Status, STATUS_SUCCESS);
  EXPECT_EQ(encrypted.Output, kNistCipher);

  TCipherResult decrypted = RunCipher(false, key, kNistCipher, kNistIv, 0);
  ASSERT_EQ(decrypted.Status, STATUS_SUCCESS);
  EXPECT_EQ(decrypted.Output, kNistPlain);
}

TEST(BcryptTest, BlockPaddingAddsOneToSixteenBytesAndRoundTrips) {
  TAesKey key(kNistKey);
  // Lengths on both sides of a block boundary, with the empty input and the full vector as the
  // ends.
  for (size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{64}}) {
    TBytes plain(kNistPlain.begin(), kNistPlain.begin() + static_cast<std::ptrdiff_t>(length));
    TCipherResult encrypted = RunCipher(true, key, plain, kNistIv, BCRYPT_BLOCK_PADDING);
    ASSERT_EQ(encrypted.Status, STATUS_SUCCESS) << length;
    // Padding is added even to whole blocks, so that decryption can tell it from data: 0 and 15
    // bytes give 16, 16 and 17 give 32, and 64 gives 80.
    EXPECT_EQ(encrypted.Output.size(), 16 * (length / 16 + 1)) << length;
    if (length == 64) {
      // A CBC block depends only on its own plaintext and the blocks before it, so the first four
      // match the unpadded vector and only the fifth holds padding.
      EXPECT_EQ(TBytes(encrypted.Output.begin(), encrypted.Output.begin() + 64), kNistCipher);
    }

    // The size query of a padded decryption answers the ciphertext's length.
    ULONG size = 0;
    // The call takes a writable vector, so it gets a copy; the shared constant must stay as it is
    // for the other tests.
    TBytes iv = kNistIv;
    ASSERT_EQ(BCryptDecrypt(key.Get(), encrypted.Output.data(), static_cast<ULONG>(encrypted.Output.size()),
                            nullptr, iv.data(), 16, nullptr, 0, &size, BCRYPT_BLOCK_PADDING),
              STATUS_SUCCESS);
    EXPECT_EQ(size, encrypted.Output.size());
    EXPECT_EQ(iv, kNistIv) << "a size query leaves the vector alone";

    TCipherResult decrypted = RunCipher(false, key, encrypted.Output, kNistIv, BCRYPT_BLOCK_PADDING);
    ASSERT_EQ(decrypted.Status, STATUS_SUCCESS) << length;
    // The exact plaintext must come back, including the empty one, where the whole decrypted block
    // is padding.
    EXPECT_EQ(decrypted.Output, plain) << length;
  }
}

TEST(BcryptTest, RefusesBadSizesAndNames) {
  TAesKey key(kNistKey);
  // 20 bytes are one block and four bytes over, which no padded ciphertext can be; even the size
  // query is refused.
  TBytes cipher(kNistCipher.begin(), kNistCipher.begin() + 20);
  ULONG size = 0;
  TBytes iv = kNistIv;
  EXPECT_EQ(BCryptDecrypt(key.Get(), cipher.data(), 20, nullptr, iv.data(), 16, nullptr, 0, &size,
                          BCRYPT_BLOCK_PADDING),
            STATUS_INVALID_BUFFER_SIZE);
  // One unpadded block needs 16 bytes of output and the buffer has 8. The input is only some 16
  // bytes to encrypt, so that it comes from a ciphertext does not matter.
  TBytes small(8);
  EXPECT_EQ(BCryptEncrypt(key.Get(), cipher.data(), 16, nullptr, iv.data(), 16, small.data(), 8, &size, 0),
            STATUS_BUFFER_TOO_SMALL);

  BCRYPT_ALG_HANDLE handle = nullptr;
  EXPECT_FALSE(BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, L"NO-SUCH-ALGORITHM", nullptr, 0)));

  // AES keys are 16, 24 or 32 bytes long. The constructor expects success of its set-up steps but
  // not of the key generation, so the refusal of 7 bytes shows in Status() without failing the
  // test there.
  TAesKey shortKey(TBytes(7, 1));
  EXPECT_FALSE(BCRYPT_SUCCESS(shortKey.Status()));
}

}  // namespace
