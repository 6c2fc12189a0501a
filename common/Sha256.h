#pragma once
// SHA-256 (FIPS 180-4) of a byte range, through the system's cryptography API.

#include <array>
#include <cstdint>
#include <span>
#include <string>

using TSha256Digest = std::array<uint8_t, 32>;

// Throws std::runtime_error naming the failing call and its status code when the
// cryptography API fails.
TSha256Digest Sha256(std::span<const uint8_t> bytes);

// The digest as 64 lower-case hexadecimal digits, first byte first.
std::string Sha256Hex(std::span<const uint8_t> bytes);
std::string DigestToHex(const TSha256Digest& digest);
