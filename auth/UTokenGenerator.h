#pragma once
// The client token: the identifier enciphered with AES-256-CBC (PKCS #7 padding) under
// a key and vector derived from the authentication seed, in Base64 on one line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The token for an identifier, taken as received (blanks included). Raises
// std::runtime_error with the failing step's message.
std::string GenerateToken(const std::string& identifier);

// The seed positions (UTF-16) whose characters form the seed tag, in increasing order.
inline constexpr std::array<size_t, 5> kSeedTagPositions{2, 9, 17, 30, 41};

// The token for an identifier under a given seed, without the identifier and
// environment tests; the derivation and the cipher of GenerateToken.
std::string GenerateTokenWithSeed(const std::string& seed, const std::string& identifier);

// Two bytes per UTF-16 code unit, low byte first.
std::vector<uint8_t> StringToUtf16Bytes(const std::string& text);

// AES-CBC with block padding through the CNG primitives. Raises std::runtime_error
// with the failing step's message and status code.
std::vector<uint8_t> AesCbcEncrypt(const std::vector<uint8_t>& plaintext, const std::vector<uint8_t>& key,
                                   const std::vector<uint8_t>& iv);
