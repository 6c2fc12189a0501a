/*
 * Walks UTF-8 text one code point at a time so that positions can be counted in UTF-16 units. The
 * length and substring functions advance by the byte count DecodeUtf8 reports, which is at least
 * 1, so their loops end even on malformed text. DecodeUtf8 reads its lead byte untested, so the
 * index must lie inside the text.
 */
#include "auth/AuthText.h"

namespace AuthTextDetail {

char32_t DecodeUtf8(std::string_view text, size_t at, size_t& length) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[at]);
  length = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  if (at + extra >= text.size()) return kReplacement;
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms stop here: C0 AF decodes to 0x2F, below the minimum 0x80. The length is still
  // 1, so decoding resumes at the very next byte.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  length = extra + 1;
  return code;
}

}  // namespace AuthTextDetail

void AppendLatin1Char(std::string& text, uint8_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  ForEachUtf16Unit(text, [&](char16_t) { ++units; });
  return units;
}

std::string Utf16Substring(std::string_view text, size_t start, size_t count) {
  std::string result;
  size_t position = 0;  // UTF-16 position of the character at `at`
  size_t at = 0;
  // A sum that wraps falls below start; the range then runs to the end of the text.
  const size_t end = start + count < start ? SIZE_MAX : start + count;
  while (at < text.size() && position < end) {
    size_t length = 0;
    const char32_t code = AuthTextDetail::DecodeUtf8(text, at, length);
    const size_t units = code < 0x10000 ? 1 : 2;
    if (position >= start && position + units <= end) {
      // Length 1 marks an invalid byte, whereas a genuine U+FFFD takes three bytes and is copied
      // as it stands.
      if (code == 0xFFFD && length == 1) {
        result.append("\xEF\xBF\xBD");
      } else {
        result.append(text.substr(at, length));
      }
    } else if (position + units > start) {
      result.append("\xEF\xBF\xBD");  // half of a surrogate pair lies inside the range
    }
    position += units;
    at += length;
  }
  return result;
}
