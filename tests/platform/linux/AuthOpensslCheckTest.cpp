// The authentication results checked with OpenSSL used directly: the openssl tool
// deciphers tokens, and the EVP digest recomputes a response from the settings.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "auth/UTokenGenerator.h"
#include "auth/UAuthResponseProvider.h"
#include "common/Base64.h"
#include "tests/auth/AuthTestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

// Recomputes by independent means what GenerateToken and BuildAuthResponse return. DerivedKey
// turns the seed into key and vector text through EvpSha256Hex, and the two token tests decipher
// with these, one through the openssl command and one through EVP calls. The response test instead
// removes the mask from the body and compares it with a digest of the joined fields. The helpers
// keep no state, so the tests can run in any order.
std::string Hex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) hex += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0xF]};
  return hex;
}

std::string EvpSha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a string.
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr), 1);
  return Hex(digest, size);
}

// Key and vector as hexadecimal text, from the seed of the build: SHA-256 of the
// UTF-16LE bytes of seed and tag.
void DerivedKey(std::string& keyHex, std::string& ivHex) {
  std::string keyText = AuthTest::Seed();
  // The tag is made of characters picked from the text itself, so each position must lie below the
  // length reached so far.
  for (const size_t position : kSeedTagPositions) keyText.push_back(keyText[position]);
  std::string material;
  // The low byte comes first, so 'A' becomes 41 00. This is UTF-16LE as long as each char stands
  // for one character up to U+00FF.
  for (const char c : keyText) material += {c, '\0'};
  keyHex = EvpSha256Hex(material);
  // 32 hexadecimal digits are 16 bytes, one AES block, so the vector is the first half of the key.
  ivHex = keyHex.substr(0, 32);
}

// Only standard output is captured and the exit status is dropped, so a failing command shows up
// as text that differs from the identifier.
std::string RunCapturing(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "<popen failed>";
  std::string output;
  char buffer[256];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
  return output;
}

TEST(AuthOpensslCheck, OpensslToolDeciphersTokens) {
  std::string keyHex;
  std::string ivHex;
  DerivedKey(keyHex, ivHex);
  TestSupport::TTempFolder temp;
  // The lengths matter for padding: 16 bytes gain a whole extra block (32 bytes of ciphertext),
  // and 100 bytes are padded to 112. The outer spaces show that nothing is trimmed.
  for (const std::string& identifier : std::vector<std::string>{"device-1", " 设备 ü ", "exactly16bytes!!", std::string(100, 'z')}) {
    const std::string token = GenerateToken(identifier);
    const std::string file = temp.Join("token.b64");
    TestSupport::WriteText(file, token + "\n");
    const std::string plain =
        RunCapturing("openssl enc -d -aes-256-cbc -base64 -A -K " + keyHex + " -iv " + ivHex + " -in " + file);
    EXPECT_EQ(plain, identifier);
  }
}

TEST(AuthOpensslCheck, EvpDecryptWithPaddingGivesTheIdentifier) {
  std::string keyHex;
  std::string ivHex;
  DerivedKey(keyHex, ivHex);
  const std::string token = GenerateToken("user@example");
  std::vector<uint8_t> ciphertext = Base64DecodeLenient(token);
  std::vector<uint8_t> key(32);
  std::vector<uint8_t> iv(16);
  // Byte i comes from digits 2i and 2i+1.
  for (size_t i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(std::stoi(keyHex.substr(2 * i, 2), nullptr, 16));
  std::copy(key.begin(), key.begin() + 16, iv.begin());
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  ASSERT_EQ(EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()), 1);
  // EVP_DecryptUpdate may write up to one block more than its input, hence the 16 spare bytes.
  std::vector<uint8_t> plain(ciphertext.size() + 16);
  int n1 = 0;
  int n2 = 0;
  ASSERT_EQ(EVP_DecryptUpdate(context.get(), plain.data(), &n1, ciphertext.data(), static_cast<int>(ciphertext.size())), 1);
  // Update holds back the last block until its padding can be checked. The 12-byte identifier
  // fills a single block, so n1 is 0 and n2 is 12.
  ASSERT_EQ(EVP_DecryptFinal_ex(context.get(), plain.data() + n1, &n2), 1);  // PKCS #7 unpadding checks out
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + n1 + n2), "user@example");
}

TEST(AuthOpensslCheck, ResponseUnmasksToTheEvpDigestOfTheSettings) {
  const std::string timestamp = "1700000000999";
  const std::string random = "Zz9876";
  const std::string clientType = "desktop";
  const std::string identifier = "ÄÖÜ-7";
  const std::string response = BuildAuthResponse(timestamp, random, clientType, identifier);
  // Fatal, since the fixed offsets used below need all 100 characters.
  ASSERT_EQ(response.size(), 100u);
  const std::string expected =
      EvpSha256Hex(timestamp + ":" + random + ":" + AuthTest::Latin1Text(AuthTestSettings::kSecret1) + ":" +
                   AuthTest::Latin1Text(AuthTestSettings::kSecret2) + ":" + clientType + ":" + identifier);
  // The first four characters of random in lower case; the last four of the timestamp close the
  // response.
  EXPECT_EQ(response.substr(0, 4), "zz98");
  EXPECT_EQ(response.substr(96), "0999");
  const char mask = response[95];
  // 88 Base64 characters hold 64 bytes, the digest as hexadecimal text, each XORed with the
  // character at index 95.
  const std::vector<uint8_t> masked = Base64DecodeLenient(response.substr(6, 88));
  std::string unmasked;
  for (const uint8_t b : masked) unmasked.push_back(static_cast<char>(b ^ static_cast<uint8_t>(mask)));
  EXPECT_EQ(unmasked, expected);
}

}  // namespace
