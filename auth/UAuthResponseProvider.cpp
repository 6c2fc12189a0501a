/*
 * Turns a server challenge into a response tied to the moment it is made. BuildAuthResponse tests
 * its inputs and the environment, assembles the two secrets and reads the clock, then hands over
 * to ComposeAuthResponse, which hashes the joined fields, builds the frame and masks the
 * hexadecimal digest. The same t must serve prefix and suffix, and the suffix must exist before
 * the masking, which takes its mask from it. Secrets, joined text and digests sit under wipe
 * guards.
 */
#include "auth/UAuthResponseProvider.h"

#include <stdexcept>

#include "auth/AuthText.h"
#include "auth/UAntiDebug.h"
#include "common/Base64.h"
#include "common/Sha256.h"
#include "common/TextUtil.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/SecureZero.h"

const char* const kAuthParamsIncompleteMessage = "认证参数不完整";

namespace {

constexpr size_t kFrameChars = 4;  // characters of the challenge in prefix and suffix

std::string TwoHexDigits(uint64_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[(byte >> 4) & 0xF], kDigits[byte & 0xF]};
}

// The digest as a byte array that the caller wipes; the library's copy is zeroed here.
std::vector<uint8_t> DigestOf(const std::string& text) {
  TSha256Digest digest = Sha256(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  std::vector<uint8_t> bytes(digest.begin(), digest.end());
  Platform::SecureZero(digest.data(), digest.size());
  return bytes;
}

}  // namespace

int64_t GetUnixMillis() { return Platform::UnixMillisNow(); }

std::string BytesToLowerHex(std::span<const uint8_t> bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const uint8_t b : bytes) hex += TwoHexDigits(b);
  return hex;
}

std::string BuildResponsePrefix(const std::string& random, int64_t t) {
  const std::string head = Utf16Substring(random, 0, kFrameChars);
  // For random "AbCdEf" and t = 0x1234 the prefix is "abcd34".
  return LowerAscii(head + TwoHexDigits(static_cast<uint64_t>(t) & 0xFF));
}

std::string BuildResponseSuffix(const std::string& timestamp, int64_t t) {
  const size_t length = Utf16Length(timestamp);
  // The length test also keeps the unsigned subtraction from wrapping. "1700000000123" has 13
  // units, so the tail starts at 9 and is "0123".
  const std::string tail = length < kFrameChars ? timestamp : Utf16Substring(timestamp, length - kFrameChars, kFrameChars);
  // Division rounds towards zero, as the time byte is defined.
  return LowerAscii(TwoHexDigits(static_cast<uint64_t>(t / 256) & 0xFF) + tail);
}

std::string MaskAndEncodeDigest(const std::string& hexDigest, const std::string& suffix) {
  if (suffix.size() < 2) throw std::invalid_argument("response suffix too short");
  // This is the low hexadecimal digit of t / 256, as a character. With t = 0x1234 the suffix
  // starts "12", the mask is '2' (0x32) and a digest 'a' (0x61) becomes 0x53. The suffix itself
  // stays unmasked in the response, so the mask can be read back from it.
  const auto mask = static_cast<uint8_t>(suffix[1]);
  std::vector<uint8_t> masked;
  const TWipeGuard wipe({}, {&masked});
  masked.reserve(hexDigest.size());
  for (const char c : hexDigest) masked.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) ^ mask));
  return Base64Encode(masked);
}

std::string ComposeAuthResponse(const std::string& timestamp, const std::string& random, const std::string& clientType,
                                const std::string& identifier, const std::string& secret1, const std::string& secret2,
                                int64_t t) {
  std::string joined;
  std::string hexDigest;
  std::vector<uint8_t> digest;
  const TWipeGuard wipe({&joined, &hexDigest}, {&digest});
  // Sized up front, so that no reallocation leaves a partial copy behind.
  joined.reserve(timestamp.size() + random.size() + secret1.size() + secret2.size() + clientType.size() +
                 identifier.size() + 5);
  // The digest depends on this field order, which differs from the parameter order: both secrets
  // come before the client type. The five colons are the 5 in the reserve above.
  joined.append(timestamp).append(":").append(random).append(":").append(secret1).append(":").append(secret2);
  joined.append(":").append(clientType).append(":").append(identifier);

  digest = DigestOf(joined);
  hexDigest = BytesToLowerHex(digest);
  const std::string prefix = BuildResponsePrefix(random, t);
  const std::string suffix = BuildResponseSuffix(timestamp, t);
  return prefix + MaskAndEncodeDigest(hexDigest, suffix) + suffix;
}

std::string BuildAuthResponse(const std::string& timestamp, const std::string& random, const std::string& clientType,
                              const std::string& identifier) {
  // Blank input is reported before the environment is looked at, and no secret is assembled until
  // both tests have passed.
  if (IsBlank(timestamp) || IsBlank(random) || IsBlank(clientType) || IsBlank(identifier))
    throw std::runtime_error(kAuthParamsIncompleteMessage);
  if (!IsEnvironmentSafe()) throw std::runtime_error("认证环境异常");

  std::string secret1;
  std::string secret2;
  // Set up while both strings are empty, so that the first secret is wiped even if assembling the
  // second throws.
  const TWipeGuard wipe({&secret1, &secret2}, {});

  secret1 = GetResponseSecret1();
  secret2 = GetResponseSecret2();
  const std::string response =
      ComposeAuthResponse(timestamp, random, clientType, identifier, secret1, secret2, GetUnixMillis());
  Platform::OutputDebugLine("[AUTH_RESPONSE_PROVIDER] 认证响应生成成功");
  return response;
}
