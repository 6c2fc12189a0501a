#pragma once
// Small text helpers shared by the core. Text is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

// Removes leading and trailing characters whose code is 32 or less. In UTF-8 those
// are exactly the bytes 0..32, so this works on the bytes directly.
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
inline bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

// Lower-cases the letters A to Z; every other byte stays.
std::string LowerAscii(std::string_view text);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);
bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix);

// A status code as an unsigned 32-bit number in upper-case hexadecimal without
// leading zeros ("%x" in the system's messages).
std::string StatusHex(uint32_t code);
