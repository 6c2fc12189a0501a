/*
 * Checks the answer to an authentication challenge from its parts up to the bridge message that
 * asks for it. A response is a prefix, 88 Base64 characters and a suffix: the Base64 part hides
 * the hexadecimal SHA-256 digest of the inputs and both secrets, and the frame shows pieces of the
 * challenge and two bytes of the time. The second character of the suffix is the mask, so a test
 * can undo the masking from the response alone. Pure steps are compared with fixed values, while
 * calls that read the clock are bracketed by two readings of it. The bridge tests then separate
 * failures that are answered from messages that get no reply.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "auth/UAntiDebug.h"
#include "auth/UAuthResponseProvider.h"
#include "bridge/UWebViewBridge.h"
#include "common/Base64.h"
#include "common/Sha256.h"
#include "common/TextUtil.h"
#include "platform/Clock.h"
#include "tests/auth/AuthTestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::TDebugCapture;

TEST(AuthResponse, SecretsAreTheSettingsOfTheBuild) {
  EXPECT_EQ(GetResponseSecret1(), AuthTest::Latin1Text(AuthTestSettings::kSecret1));
  EXPECT_EQ(GetResponseSecret2(), AuthTest::Latin1Text(AuthTestSettings::kSecret2));
  // Lengths are counted in UTF-16 units, one for each stored code; the UTF-8 size would be larger
  // wherever a code is 128 or more.
  EXPECT_EQ(Utf16Length(GetResponseSecret1()), 11u);
  EXPECT_EQ(Utf16Length(GetResponseSecret2()), 22u);
}

TEST(AuthResponse, SecretAssemblyIgnoresTimeAndFillers) {
  const uint8_t key = 0x5A;
  // Stored bytes that give the codes 0, 127, 128 and 255 among others.
  const std::vector<uint8_t> stored{0x5A, 0x25, 0xDA, 0xA5, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                    0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02};
  // The pairs cut the same bytes at different places, with an empty first part, an empty second
  // part and both empty. A pair may add up to 22 at most, the number of stored bytes; {11, 11} and
  // {7, 15} use them all.
  const std::pair<size_t, size_t> splits[] = {{5, 6}, {11, 11}, {0, 3}, {1, 0}, {0, 0}, {7, 15}};
  for (const auto& [n1, n2] : splits) {
    const std::span<const uint8_t> first(stored.data(), n1);
    const std::span<const uint8_t> second(stored.data() + n1, n2);
    std::string expected;
    // Each stored byte XOR the key is one code, written as UTF-8: 0x25 ^ 0x5A = 0x7F stays one
    // byte, 0xDA ^ 0x5A = 0x80 becomes two.
    for (size_t i = 0; i < n1 + n2; ++i) AppendLatin1Char(expected, static_cast<uint8_t>(stored[i] ^ key));
    // The result has to be the same for all sixteen nibbles; otherwise the secret would vary from
    // call to call.
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
      EXPECT_EQ(AssembleSecretWithNibble(first, second, key, static_cast<uint8_t>(nibble)), expected)
          << n1 << "+" << n2 << " nibble " << nibble;
    }
    EXPECT_EQ(AssembleSecret(first, second, key), expected);
  }
}

TEST(AuthResponse, BytesToLowerHex) {
  EXPECT_EQ(BytesToLowerHex(std::vector<uint8_t>{0x00, 0x0F, 0xAB, 0xFF, 0x10}), "000fabff10");
  EXPECT_EQ(BytesToLowerHex(std::vector<uint8_t>{}), "");
}

struct TFrameCase {
  const char* Challenge;
  int64_t T;
  const char* Prefix;
  const char* Suffix;
};

TEST(AuthResponse, PrefixAndSuffixCarryTheChallengeAndTwoTimeBytes) {
  // The prefix is the first four UTF-16 units and the lowest time byte, the suffix the next time
  // byte and the last four units. 1700000000123 is 0x18BCFE5687B, so it shows 7b in front and 68
  // behind. A challenge of fewer than four units appears whole on both sides, as "abc" does, and
  // in the emoji row the pair counts as two of the four units.
  const TFrameCase cases[] = {
      {"ABCDEFGH", 1700000000123, "abcd7b", "68efgh"},
      {"AbC", 1700000000123, "abc7b", "68abc"},
      {"1z", 0, "1z00", "001z"},
      {"abcd", 15, "abcd0f", "00abcd"},
      {"abcd", 0x12345, "abcd45", "23abcd"},
      {" 12 ", 0, " 12 00", "00 12 "},
      {"ÄBCDÉ", 0xFF, "Äbcdff", "00bcdÉ"},  // only A to Z are lowered
      {"x\xF0\x9F\x98\x80yz", 0, "x\xF0\x9F\x98\x80y00", "00\xF0\x9F\x98\x80yz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildResponsePrefix(c.Challenge, c.T), c.Prefix) << c.Challenge;
    EXPECT_EQ(BuildResponseSuffix(c.Challenge, c.T), c.Suffix) << c.Challenge;
  }
}

TEST(AuthResponse, MaskIsTheSuffixSecondCharacter) {
  // The digest is masked as text, 64 hexadecimal characters and not 32 raw bytes. 64 bytes make 88
  // Base64 characters including two "=", hence 86 times 'A' for zeros.
  const std::string zeros(64, '0');
  // '0' XOR '0' is zero: 64 zero bytes.
  EXPECT_EQ(MaskAndEncodeDigest(zeros, "40abcd"), std::string(86, 'A') + "==");
  const std::string hex = BytesToLowerHex(std::vector<uint8_t>(32, 0x9C));
  const std::string masked = MaskAndEncodeDigest(hex, "68abcd");  // t = 1700000000123 masks with '8'
  ASSERT_EQ(masked.size(), 88u);
  const std::vector<uint8_t> bytes = Base64DecodeLenient(masked);
  ASSERT_EQ(bytes.size(), 64u);
  // XOR with the same mask restores the text: '9' (0x39) ^ '8' (0x38) is stored as 0x01, and 0x01
  // ^ 0x38 is '9' again.
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[i] ^ '8', static_cast<uint8_t>(hex[i]));
}

// The last four characters of the timestamp (all of it when shorter).
std::string FrameTail(const std::string& timestamp) {
  const size_t length = Utf16Length(timestamp);
  // Short text is returned before the subtraction, because length - 4 is unsigned and would wrap
  // to a huge start; "12" comes back as "12".
  return length < 4 ? timestamp : Utf16Substring(timestamp, length - 4, 4);
}

// Rebuilds a response from the settings of the build and the time bytes it shows:
// recomputes the digest, unmasks, and compares the frame.
void ExpectResponseMatchesSettings(const std::string& response, const std::string& timestamp, const std::string& random,
                                   const std::string& clientType, const std::string& identifier) {
  // The digest covers the complete inputs as given, neither trimmed nor lowered; only the frame is
  // cut to four units and lowered. The order of the six fields and the ':' between them are part
  // of the result, so a change to either gives another digest.
  const std::string joined = timestamp + ":" + random + ":" + AuthTest::Latin1Text(AuthTestSettings::kSecret1) + ":" +
                             AuthTest::Latin1Text(AuthTestSettings::kSecret2) + ":" + clientType + ":" + identifier;
  const std::string expectedHex =
      Sha256Hex(std::span(reinterpret_cast<const uint8_t*>(joined.data()), joined.size()));
  const std::string head = Utf16Substring(random, 0, 4);
  const std::string tail = FrameTail(timestamp);
  // Sizes are in bytes: "12" and "Xy" give 2 + 2 + 88 + 2 + 2 = 96. A failed ASSERT leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(response.size(), head.size() + 2 + 88 + 2 + tail.size()) << response;
  const std::string prefix = response.substr(0, head.size() + 2);
  const std::string masked = response.substr(prefix.size(), 88);
  const std::string suffix = response.substr(prefix.size() + 88);
  EXPECT_EQ(prefix.substr(0, head.size()), LowerAscii(head));
  EXPECT_EQ(suffix.substr(2), LowerAscii(tail));
  EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(prefix[head.size()])));
  // The mask is the low hexadecimal digit of the second time byte, so it stays the same for 256 ms
  // and then moves on: 0x68 masks with '8', 0x69 with '9'.
  const char mask = suffix[1];
  EXPECT_TRUE(std::string("0123456789abcdef").find(mask) != std::string::npos);
  const std::vector<uint8_t> bytes = Base64DecodeLenient(masked);
  ASSERT_EQ(bytes.size(), 64u);
  std::string unmasked;
  for (const uint8_t b : bytes) unmasked.push_back(static_cast<char>(b ^ static_cast<uint8_t>(mask)));
  EXPECT_EQ(unmasked, expectedHex);
}

TEST(AuthResponse, ResponseIsTheMaskedDigestOfTheInputsAndSecrets) {
  const struct {
    const char* Timestamp;
    const char* Random;
    const char* ClientType;
    const char* Identifier;
  } cases[] = {
      {"1700000000123", "AbCdEf0123", "desktop", "device-42"},
      {" 1700000000123 ", " rAnd ", " pc ", " id "},  // blanks pass the test and enter everything
      {"12", "Xy", "桌面", "Gerät-ü"},                 // short challenge, non-ASCII client values
  };
  for (const auto& c : cases) {
    TDebugCapture capture;
    // BuildAuthResponse reads the clock itself, so the moment it used is known only to lie between
    // these two readings.
    const int64_t before = Platform::UnixMillisNow();
    const std::string response = BuildAuthResponse(c.Timestamp, c.Random, c.ClientType, c.Identifier);
    const int64_t after = Platform::UnixMillisNow();
    SCOPED_TRACE(c.Timestamp);
    ExpectResponseMatchesSettings(response, c.Timestamp, c.Random, c.ClientType, c.Identifier);
    // The time bytes name a moment of the call, unless the call straddled a change of
    // the second byte (then either side may show).
    const std::string prefixTime = response.substr(Utf16Substring(c.Random, 0, 4).size(), 2);
    const std::string suffixTime = response.substr(response.size() - FrameTail(c.Timestamp).size() - 2, 2);
    bool matches = false;
    // With an empty challenge the two builders return nothing but their time digits, so every
    // millisecond of the interval can be compared with the digits cut from the response.
    for (int64_t t = before; t <= after && !matches; ++t)
      matches = prefixTime == BuildResponsePrefix("", t) && suffixTime == BuildResponseSuffix("", t);
    EXPECT_TRUE(matches) << response;
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[AUTH_RESPONSE_PROVIDER] 认证响应生成成功"});
  }
}

// Known answers computed with the openssl tool, not with this code: the joined text
// (secrets as UTF-8, so codes from 128 up take two bytes) through `openssl dgst
// -sha256`, each hexadecimal digit XOR the suffix's second character, then `openssl
// base64`. The secrets hold the codes 0, 127, 128, 255 and the separator ':'.
TEST(AuthResponse, KnownSecretsAndTimeGiveKnownResponses) {
  const uint8_t secret1[11] = {0xd0, 0x41, 0x00, 0x7f, 0x80, 0xff, 0x20, 0x3a, 0x0a, 0x61, 0x62};
  const uint8_t secret2[22] = {0x2e, 0x60, 0x93, 0x93, 0xdb, 0x96, 0x31, 0x65, 0x06, 0x52, 0xb2,
                               0x2d, 0x89, 0x2f, 0x00, 0x62, 0x03, 0xc8, 0x18, 0xfe, 0xff, 0xaf};
  const struct {
    const char* Timestamp;
    const char* Random;
    const char* ClientType;
    const char* Identifier;
    int64_t T;
    const char* Response;
  } cases[] = {
      {"1700000000123", "AbCdEf0123", "pc", "device-42", 1700000000123,
       "abcd7bCl4MWghbAAFdXgsOXlldDFlaAQoLXAANWw9cCQENCwsOCVtcXFteWVoOCVsPAQpZAQoKXlpeXgFbAF5dXQxeDg==680123"},
      {"12", "Xy", "桌面", "Gerät-ü", 0x12345,
       "xy45CwVSBQACVlYCAwpWUFEDBVIBCwUCBVYKBAALBwtQBgIAB1ELCwcBAlUEBQUEUlYEUgIKAVFWBwdVUlVXBwRQCw==2312"},
  };
  for (const auto& c : cases) {
    // Secrets and time are arguments here, which makes the result independent of the clock and of
    // the build's settings. In the second case 0x12345 puts 45 after "xy" and 23 before "12", so
    // the digest is masked with '3'.
    EXPECT_EQ(ComposeAuthResponse(c.Timestamp, c.Random, c.ClientType, c.Identifier, AuthTest::Latin1Text(secret1),
                                  AuthTest::Latin1Text(secret2), c.T),
              c.Response)
        << c.Timestamp;
  }
}

TEST(AuthResponse, FullChallengeGivesA100CharacterResponse) {
  // Four characters of "r4nd", two time digits, 88 of Base64, two more time digits and the four of
  // "0123" add up to 100.
  EXPECT_EQ(BuildAuthResponse("1700000000123", "r4nd0m", "pc", "id").size(), 100u);
}

TEST(AuthResponse, BlankInputsAreRefusedBeforeTheEnvironment) {
  const char* const blanks[] = {"", " ", "\t\r\n"};
  for (const bool unsafe : {false, true}) {
    // The optional creates the forcing object in the second round only and releases it when that
    // round ends. Both rounds must give the same message, which shows that blank inputs are found
    // before the environment is looked at.
    std::optional<TForceUnsafeEnvironment> force;
    if (unsafe) force.emplace();
    for (const char* blank : blanks) {
      for (int which = 0; which < 4; ++which) {
        // One field at a time is blanked while the other three stay usable, so each of the four is
        // shown to be required on its own.
        std::string inputs[4] = {"1700000000123", "abcd", "pc", "id"};
        inputs[which] = blank;
        try {
          BuildAuthResponse(inputs[0], inputs[1], inputs[2], inputs[3]);
          ADD_FAILURE() << "accepted blank input " << which;
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), kAuthParamsIncompleteMessage);
        }
      }
    }
  }
}

TEST(AuthResponse, RefusedEnvironmentFails) {
  TForceUnsafeEnvironment unsafe;
  TDebugCapture capture;
  try {
    BuildAuthResponse("1700000000123", "abcd", "pc", "id");
    ADD_FAILURE() << "answered in a refused environment";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "认证环境异常");
  }
  // A refusal shows itself only as the exception; the success line must not have been written
  // before the check.
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(AuthResponse, GetUnixMillisIsTheUtcClock) {
  const int64_t before = Platform::UnixMillisNow();
  const int64_t now = GetUnixMillis();
  const int64_t after = Platform::UnixMillisNow();
  // Equality is allowed because readings within the same millisecond are the same number.
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(AuthChallengeBridge, CompleteChallengeIsAnsweredWithoutRequestId) {
  TDebugCapture capture;
  std::string reply;
  ASSERT_TRUE(HandleBridgeMessage(
      R"({"type":"auth_challenge","requestId":"ignored","Webdata":{"challenge":{"timestamp":"1700000000123","random":"RaNd9"},"clientType":"pc","identifier":"dev-1"}})",
      reply));
  // Names are compared in order and as a complete list, so an echoed requestId would fail here
  // although the request carries one.
  EXPECT_EQ(AuthTest::MemberNames(reply), (std::vector<std::string>{"type", "ok", "response"}));
  EXPECT_EQ(AuthTest::Member(reply, "type"), "auth_response");
  EXPECT_EQ(AuthTest::Member(reply, "ok"), "true");
  ExpectResponseMatchesSettings(AuthTest::Member(reply, "response"), "1700000000123", "RaNd9", "pc", "dev-1");
  EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: auth_challenge");
}

TEST(AuthChallengeBridge, FailuresOfTheWorkAreReplies) {
  // A failure while building the response still counts as handled: the call returns true and the
  // page receives the error text. The second message has blank fields in a refused environment and
  // reports the fields. The third has the numbers 1 and 2, which are read as text and pass the
  // blank test, so the environment is what refuses it.
  const struct {
    const char* Message;
    bool Unsafe;
    const char* Error;
  } cases[] = {
      {R"({"type":"auth_challenge","Webdata":{"challenge":{"timestamp":"1","random":"2"},"clientType":"pc"}})", false,
       "认证参数不完整"},
      {R"({"type":"auth_challenge","Webdata":{"challenge":{},"clientType":" ","identifier":"x"}})", true, "认证参数不完整"},
      {R"({"type":"auth_challenge","Webdata":{"challenge":{"timestamp":1,"random":2},"clientType":"pc","identifier":"x"}})",
       true, "认证环境异常"},
  };
  for (const auto& c : cases) {
    std::optional<TForceUnsafeEnvironment> force;
    if (c.Unsafe) force.emplace();
    TDebugCapture capture;
    std::string reply;
    ASSERT_TRUE(HandleBridgeMessage(c.Message, reply)) << c.Message;
    EXPECT_EQ(reply, std::string(R"({"type":"auth_response","ok":false,"error":")") + c.Error + "\"}");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"[WEBVIEW_BRIDGE] 收到消息类型: auth_challenge",
                                                         std::string("[WEBVIEW_BRIDGE] auth_challenge 失败: ") + c.Error,
                                                         "[WEBVIEW_BRIDGE] 已处理: auth_challenge"}));
  }
}

TEST(AuthChallengeBridge, MissingOrMalformedObjectsGetNoReply) {
  // A null Failure stands for a case whose exact wording is not fixed; only the start of its log
  // line is compared. An absent Webdata has a message of its own, whereas a null one is among the
  // cases without fixed wording.
  const struct {
    const char* Message;
    const char* Failure;
  } cases[] = {
      {R"({"type":"auth_challenge"})", "auth_challenge 缺少 Webdata"},
      {R"({"type":"auth_challenge","Webdata":{"clientType":"pc","identifier":"x"}})", "auth_challenge 缺少 challenge"},
      {R"({"type":"auth_challenge","Webdata":null})", nullptr},
      {R"({"type":"auth_challenge","Webdata":{"challenge":[1]}})", nullptr},
      {R"({"type":"auth_challenge","Webdata":{"challenge":{"timestamp":{}}}})", nullptr},
  };
  for (const auto& c : cases) {
    TDebugCapture capture;
    // The old text shows that the reply is cleared even when the call returns false, so a caller
    // cannot send an earlier answer by mistake.
    std::string reply = "stale";
    EXPECT_FALSE(HandleBridgeMessage(c.Message, reply)) << c.Message;
    EXPECT_EQ(reply, "");
    // The index below needs two lines: the one for the received type and the one for the failure.
    ASSERT_EQ(capture.Lines().size(), 2u) << c.Message;
    const std::string& line = capture.Lines()[1];
    EXPECT_EQ(line.rfind("[WEBVIEW_BRIDGE] 消息处理异常: ", 0), 0u) << line;
    if (c.Failure != nullptr) {
      EXPECT_EQ(line, std::string("[WEBVIEW_BRIDGE] 消息处理异常: ") + c.Failure);
    }
  }
}

}  // namespace
