#pragma once
// The answer to a server challenge: a SHA-256 digest over the challenge, the client's
// type and identifier and two response secrets of the build, written as lowercase
// hexadecimal, masked with a byte that depends on the time, Base64-encoded and framed
// by a prefix and suffix that carry pieces of the challenge and two bytes of the time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// "认证参数不完整": one of the four inputs is blank.
extern const char* const kAuthParamsIncompleteMessage;

// The response, prefix + 88 characters of masked digest + suffix. Raises
// std::runtime_error with the incomplete-parameters message, or "认证环境异常" when
// the environment check fails.
std::string BuildAuthResponse(const std::string& timestamp, const std::string& random, const std::string& clientType,
                              const std::string& identifier);

// The work of BuildAuthResponse after its checks, with the secrets and the time t
// (milliseconds since 1970) given: known answers can be checked against it.
std::string ComposeAuthResponse(const std::string& timestamp, const std::string& random, const std::string& clientType,
                                const std::string& identifier, const std::string& secret1, const std::string& secret2,
                                int64_t t);

// Milliseconds since 1970-01-01 00:00:00 UTC; does not depend on the time zone.
int64_t GetUnixMillis();

// The two response secrets, 11 and 22 characters with codes 0..255 (UTF-8, so two
// bytes from 128 up). The caller owns them and wipes them with WipeString.
std::string GetResponseSecret1();
std::string GetResponseSecret2();

// One character per stored byte, equal to the byte XOR key, whatever the time is; it
// passes through a time-dependent buffer with filler bytes on the way.
std::string AssembleSecret(std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t key);
// The same with the time nibble given.
std::string AssembleSecretWithNibble(std::span<const uint8_t> first, std::span<const uint8_t> second, uint8_t key,
                                     uint8_t nibble);

std::string BytesToLowerHex(std::span<const uint8_t> bytes);

// The first four characters of `random` (all of it when shorter) and the lowest byte of
// t in two hexadecimal digits, letters A-Z lowered.
std::string BuildResponsePrefix(const std::string& random, int64_t t);

// The second-lowest byte of t in two hexadecimal digits and the last four characters
// of `timestamp` (all of it when shorter), letters A-Z lowered.
std::string BuildResponseSuffix(const std::string& timestamp, int64_t t);

// Each digest character XOR the suffix's second character, in Base64 on one line.
std::string MaskAndEncodeDigest(const std::string& hexDigest, const std::string& suffix);
