#include "common/Utf8.h"

size_t Utf8SequenceAt(std::string_view text, size_t at, size_t& brokenLength) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // The range of the second byte; the bytes after it are always 0x80 to 0xBF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    brokenLength = 1;
    return 0;
  }
  size_t i = 1;
  for (; i < length && at + i < text.size(); ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
  }
  if (i == length) return length;
  brokenLength = i;
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  size_t broken = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceAt(text, at, broken);
    if (length == 0) return false;
    at += length;
  }
  return true;
}
