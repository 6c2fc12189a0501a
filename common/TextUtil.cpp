/*
 * Byte-wise text helpers that change or trim only ASCII, so multi-byte UTF-8 sequences pass
 * through whole and the locale plays no part. One letter rule serves lowering, equality and prefix
 * tests alike.
 */
#include "common/TextUtil.h"

// The result points into the caller's text and must not outlive it; Trim makes an owning copy.
std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

namespace {
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

// Digits come out lowest first and are then read backwards: 0x1F stores 'F', '1' and returns "1F".
// The do-while lets zero yield "0".
std::string StatusHex(uint32_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buffer[8];
  size_t n = 0;
  do {
    buffer[n++] = kDigits[code & 0xF];
    code >>= 4;
  } while (code != 0);
  return std::string(std::make_reverse_iterator(buffer + n), std::make_reverse_iterator(buffer));
}
