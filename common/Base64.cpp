/*
 * Encodes bytes as Base64 and decodes leniently through a 256-entry table built at compile time.
 * Both decoders end in DecodeSkipping, which gathers six bits per symbol; Base64DecodeLenient
 * first takes unbroken groups of four and leaves it the rest.
 */
#include "common/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSkip = 0xFF;

// Symbol values stop at 63, so bit 7 is set only in kSkip; the fast path's single test depends on
// that.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& v : table) v = kSkip;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}
constexpr std::array<uint8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  // Rounds up to whole groups: 1 to 3 bytes give 4 characters, 4 bytes give 8.
  out.resize((size + 2) / 3 * 4);
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  if (size - i == 1) {
    const uint32_t v = uint32_t{data[i]} << 16;
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (size - i == 2) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  return out;
}

// Skips characters outside the alphabet and writes each completed byte; the output may
// be the input itself, since it never gets ahead of what has been read.
static unsigned char* DecodeSkipping(const unsigned char* p, const unsigned char* end, unsigned char* o) {
  uint32_t bits = 0;
  int count = 0;
  for (; p < end; ++p) {
    const uint8_t v = kDecode[*p];
    if (v == kSkip) continue;
    bits = (bits << 6) | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      *o++ = static_cast<unsigned char>(bits >> count);
      bits &= (1u << count) - 1;
    }
  }
  return o;
}

size_t Base64DecodeLenientInPlace(char* text, size_t size) {
  auto* out = reinterpret_cast<unsigned char*>(text);
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  return static_cast<size_t>(DecodeSkipping(in, in + size, out) - out);
}

size_t Base64DecodedSizeLenient(std::string_view text) {
  size_t symbols = 0;
  for (const char c : text) symbols += kDecode[static_cast<unsigned char>(c)] != kSkip;
  // Ten symbols give 6 + 2 * 6 / 8 = 7 bytes; a single leftover symbol gives none.
  return symbols / 4 * 3 + (symbols % 4) * 6 / 8;
}

std::vector<uint8_t> Base64DecodeLenient(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  uint8_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();

  // Fast path: four alphabet characters in a row make three bytes.
  while (end - p >= 4) {
    const uint8_t a = kDecode[p[0]], b = kDecode[p[1]], c = kDecode[p[2]], d = kDecode[p[3]];
    // The first foreign character ends the fast path for good. `p` has not moved, so
    // DecodeSkipping reads this group again from its start.
    if ((a | b | c | d) & 0x80) break;
    const uint32_t v = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
    o[0] = static_cast<uint8_t>(v >> 16);
    o[1] = static_cast<uint8_t>(v >> 8);
    o[2] = static_cast<uint8_t>(v);
    o += 3;
    p += 4;
  }
  o = DecodeSkipping(p, end, o);
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}
