/*
 * Checks the tokens made by encrypting an identifier with AES-256 in CBC mode and encoding the
 * result in Base64. The cipher step is compared with published vectors, and the token with known
 * answers for a fixed seed. Tokens made from the build's own seed are deciphered again through
 * CNG, with a key the test derives itself. Key and vector both come from the seed, so equal
 * identifiers give equal tokens. The bridge tests cover the reply, the log lines and the order in
 * which failures are noticed.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "auth/UAntiDebug.h"
#include "auth/UTokenGenerator.h"
#include "bridge/UWebViewBridge.h"
#include "common/Base64.h"
#include "common/Sha256.h"
#include "platform/Bcrypt.h"
#include "tests/auth/AuthTestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::TDebugCapture;

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Digits are taken in pairs, and the bound i + 1 drops a single one left at the end: "abc" gives
  // only 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Token, AesCbcEncryptMatchesTheNistVectors) {
  // CBC-AES256.Encrypt from NIST SP 800-38A, F.2.5; the padding block follows.
  const auto key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const auto iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const auto plaintext = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17"
      "ad2b417be66c3710");
  const auto expected = FromHex(
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fc"
      "da6c19078c6a9d1b");
  const std::vector<uint8_t> ciphertext = AesCbcEncrypt(plaintext, key, iv);
  // The 64 bytes of plaintext already fill four blocks, so padding adds a fifth: 80 bytes. In CBC
  // a block depends only on those before it, which is why the first 64 can be compared with the
  // vectors.
  ASSERT_EQ(ciphertext.size(), 80u);
  EXPECT_EQ(std::vector<uint8_t>(ciphertext.begin(), ciphertext.begin() + 64), expected);
}

TEST(Token, AesStepFailureNamesTheStepAndItsStatus) {
  try {
    // Five bytes are not an AES key length, so the failure comes when the key object is made,
    // before anything is encrypted.
    AesCbcEncrypt(Bytes("x"), std::vector<uint8_t>(5, 1), std::vector<uint8_t>(16, 0));
    ADD_FAILURE() << "a 5-byte key was accepted";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    const std::string head = "[TOKEN_GEN] BCryptGenerateSymmetricKey failed: 0x";
    // The prefix must match before the digits are cut off by its length.
    ASSERT_EQ(message.rfind(head, 0), 0u) << message;
    const std::string digits = message.substr(head.size());
    EXPECT_EQ(digits.size(), 8u) << message;  // a failure status is negative: all eight digits
    EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << message;
  }
}

struct TKnownToken {
  const char* Identifier;
  const char* Token;
};

TEST(Token, KnownSeedGivesKnownTokens) {
  // Computed with the openssl tool: tag "29huF", key = SHA-256 of the UTF-16LE seed and tag.
  const std::string seed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI";
  const TKnownToken cases[] = {
      {"user-1", "ZifeOBgUoGLVKd0VA4cQTg=="},
      {" 设备 ü ", "BvGAwLSk0VZ5yBnnaY6+Eg=="},
      {"0123456789abcdef", "AC0+a1uUpyS+sS5qRZN2Cm+XZie05hljnjtgc40C5nE="},
  };
  for (const auto& c : cases) EXPECT_EQ(GenerateTokenWithSeed(seed, c.Identifier), c.Token) << c.Identifier;
}

// Deciphers a token with the key and vector derived from the build's seed, through the
// CNG decryptor (a different primitive than the one that made it).
std::string DecipherToken(const std::string& token) {
  std::string keyText = AuthTest::Seed();
  // The tag characters are appended behind the seed, so the positions keep pointing into the seed
  // itself while the text grows from 45 to 50.
  for (const size_t position : kSeedTagPositions) keyText.push_back(keyText[position]);
  std::vector<uint8_t> material;
  // A zero after each character gives its UTF-16LE form, which holds because a seed is ASCII only;
  // 50 characters become 100 bytes.
  for (const char c : keyText) material.insert(material.end(), {static_cast<uint8_t>(c), 0});
  const TSha256Digest digest = Sha256(material);
  std::vector<uint8_t> key(digest.begin(), digest.end());
  // The vector is the first half of the key digest and not random, so the token alone is enough to
  // decipher it.
  std::vector<uint8_t> iv(digest.begin(), digest.begin() + 16);
  std::vector<uint8_t> ciphertext = Base64DecodeLenient(token);

  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE handle = nullptr;
  EXPECT_TRUE(BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)));
  // The property is passed as bytes, with the terminating zero of the wide string included.
  const auto modeBytes = static_cast<ULONG>((std::wcslen(BCRYPT_CHAIN_MODE_CBC) + 1) * sizeof(wchar_t));
  // The mode is set on the provider before the key is generated, as the key takes over the mode in
  // force at that time.
  EXPECT_TRUE(BCRYPT_SUCCESS(BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                                               reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                                               modeBytes, 0)));
  EXPECT_TRUE(BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0, key.data(),
                                                        static_cast<ULONG>(key.size()), 0)));
  std::vector<uint8_t> plaintext(ciphertext.size());
  ULONG size = 0;
  // BCryptDecrypt changes the vector in place, so it works on a local copy. Padding is at least
  // one byte, so a buffer of the ciphertext's size is large enough, and size receives the length
  // without padding.
  const NTSTATUS status = BCryptDecrypt(handle, ciphertext.data(), static_cast<ULONG>(ciphertext.size()), nullptr,
                                        iv.data(), static_cast<ULONG>(iv.size()), plaintext.data(),
                                        static_cast<ULONG>(plaintext.size()), &size, BCRYPT_BLOCK_PADDING);
  EXPECT_TRUE(BCRYPT_SUCCESS(status));
  // The key goes first, then the provider it was made from.
  BCryptDestroyKey(handle);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return std::string(plaintext.begin(), plaintext.begin() + size);
}

struct TSizeCase {
  std::string Identifier;
  size_t TokenLength;
};

TEST(Token, TokenDecryptsToTheIdentifierAndGrowsByWholeBlocks) {
  // Lengths follow from UTF-8 bytes n: n / 16 + 1 blocks, then four characters for every three
  // bytes begun. 15 bytes give 16 and 24 characters, 16 give 32 and 44, 300 give 304 and 408.
  const TSizeCase cases[] = {
      {"a", 24},
      {std::string(15, 'b'), 24},
      {std::string(16, 'c'), 44},  // a whole block of padding
      {std::string(31, 'd'), 44},
      {std::string(32, 'e'), 64},
      {"éééééééé", 44},        // 16 UTF-8 bytes
      {"  spaced id\t", 24},   // blanks are encrypted with the rest
      {std::string(300, 'f'), 408},
  };
  for (const auto& c : cases) {
    TDebugCapture capture;
    const std::string token = GenerateToken(c.Identifier);
    EXPECT_EQ(token.size(), c.TokenLength) << c.Identifier;
    // The 408-character token matters here, since encoders that wrap long lines would break it.
    EXPECT_EQ(token.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecipherToken(token), c.Identifier);
    EXPECT_EQ(GenerateToken(c.Identifier), token);
    // The first line is the one checked because GenerateToken runs twice under the same capture.
    EXPECT_EQ(capture.Lines().front(), "[TOKEN_GEN] Token generated, len=" + std::to_string(c.TokenLength));
  }
  EXPECT_NE(GenerateToken(" id"), GenerateToken("id"));
}

TEST(Token, FailuresInTheirOrder) {
  TDebugCapture capture;
  const struct {
    const char* Identifier;
    bool Unsafe;
    const char* Message;
  } cases[] = {
      {"", false, "[TOKEN_GEN] identifier param is empty"},
      {" \t", true, "[TOKEN_GEN] identifier param is empty"},
      {"id", true, "[TOKEN_GEN] environment check failed"},
  };
  for (const auto& c : cases) {
    std::optional<TForceUnsafeEnvironment> force;
    if (c.Unsafe) force.emplace();
    try {
      GenerateToken(c.Identifier);
      ADD_FAILURE() << "no failure for " << c.Identifier;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // The capture spans all the cases, so none of the failures may write a line.
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(TokenBridge, ReplyCarriesTheTokenAndNoHandledLine) {
  TDebugCapture capture;
  std::string reply;
  ASSERT_TRUE(HandleBridgeMessage(R"({"type":"generate_token","requestId":" r1 ","identifier":"dev-7"})", reply));
  EXPECT_EQ(AuthTest::MemberNames(reply), (std::vector<std::string>{"type", "requestId", "ok", "token"}));
  EXPECT_EQ(AuthTest::Member(reply, "type"), "generate_token_response");
  EXPECT_EQ(AuthTest::Member(reply, "requestId"), " r1 ");
  EXPECT_EQ(AuthTest::Member(reply, "ok"), "true");
  EXPECT_EQ(DecipherToken(AuthTest::Member(reply, "token")), "dev-7");
  // The list is complete: unlike seed and challenge requests, this type ends with its own success
  // line and not with the general handled line.
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[WEBVIEW_BRIDGE] 收到消息类型: generate_token",
                                                       "[TOKEN_GEN] Token generated, len=24",
                                                       "[WEBVIEW_BRIDGE] Token 生成成功"}));
}

TEST(TokenBridge, FailuresAreReplies) {
  // A blank identifier gets the bridge's own wording, whereas the environment failure passes on
  // the generator's text. A missing requestId comes back as "" and is not replaced as it is for
  // seed requests; the number 2 becomes "2".
  const struct {
    const char* Message;
    bool Unsafe;
    const char* Reply;
  } cases[] = {
      {R"({"type":"generate_token","requestId":"1"})", false,
       R"({"type":"generate_token_response","requestId":"1","ok":false,"error":"identifier 参数不能为空"})"},
      {R"({"type":"generate_token","identifier":"  "})", true,
       R"({"type":"generate_token_response","requestId":"","ok":false,"error":"identifier 参数不能为空"})"},
      {R"({"type":"generate_token","requestId":2,"identifier":"x"})", true,
       R"({"type":"generate_token_response","requestId":"2","ok":false,"error":"[TOKEN_GEN] environment check failed"})"},
  };
  for (const auto& c : cases) {
    std::optional<TForceUnsafeEnvironment> force;
    if (c.Unsafe) force.emplace();
    TDebugCapture capture;
    std::string reply;
    ASSERT_TRUE(HandleBridgeMessage(c.Message, reply)) << c.Message;
    EXPECT_EQ(reply, c.Reply);
    // The log line ends with the same error text that the page receives.
    EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] generate_token 失败: " + AuthTest::Member(reply, "error"));
  }
}

TEST(TokenBridge, IdentifierIsReadFromTheRequestItself) {
  std::string reply;
  // Challenge requests keep their fields inside Webdata; here a nested identifier is ignored and
  // counts as missing.
  ASSERT_TRUE(HandleBridgeMessage(R"({"type":"generate_token","Webdata":{"identifier":"nested"}})", reply));
  EXPECT_EQ(AuthTest::Member(reply, "error"), "identifier 参数不能为空");
}

}  // namespace
