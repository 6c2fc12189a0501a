#pragma once
// Base64 in the standard alphabet (RFC 4648).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One unbroken line with "=" fill.
std::string Base64Encode(const uint8_t* data, size_t size);
inline std::string Base64Encode(const std::vector<uint8_t>& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// Lenient decoding: every character outside the alphabet (line breaks, "=", anything
// else) is skipped, and it never fails. Each byte that the symbols complete is kept,
// so a trailing group of two or three symbols still yields one or two bytes.
std::vector<uint8_t> Base64DecodeLenient(std::string_view text);
// The same, written over the text itself from its start (the bytes never overtake the
// symbols they come from); returns their number.
size_t Base64DecodeLenientInPlace(char* text, size_t size);
// The number of bytes Base64DecodeLenient gives for the text, without decoding it.
size_t Base64DecodedSizeLenient(std::string_view text);
