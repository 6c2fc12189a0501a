#pragma once
// The authentication values are counted in UTF-16 code units, as the page and the
// server count them, while the core holds text as UTF-8. These helpers bridge the two.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends the character with code 0..255: one byte below 128, two bytes from 128 up.
void AppendLatin1Char(std::string& text, uint8_t code);

// The text's length in UTF-16 code units (a character beyond U+FFFF counts two).
size_t Utf16Length(std::string_view text);

// The characters from UTF-16 position `start`, at most `count` code units of them. A
// character beyond U+FFFF cut in half by either end becomes U+FFFD.
std::string Utf16Substring(std::string_view text, size_t start, size_t count);

// Calls visit(unit) for each UTF-16 code unit of the text; an invalid UTF-8 byte
// gives U+FFFD.
template <typename TVisit>
void ForEachUtf16Unit(std::string_view text, TVisit&& visit);

namespace AuthTextDetail {
// The code point that starts at text[at] and the number of bytes it takes.
char32_t DecodeUtf8(std::string_view text, size_t at, size_t& length);
}  // namespace AuthTextDetail

template <typename TVisit>
void ForEachUtf16Unit(std::string_view text, TVisit&& visit) {
  size_t at = 0;
  while (at < text.size()) {
    size_t length = 0;
    const char32_t code = AuthTextDetail::DecodeUtf8(text, at, length);
    at += length;
    if (code < 0x10000) {
      visit(static_cast<char16_t>(code));
    } else {
      visit(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      visit(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
}
