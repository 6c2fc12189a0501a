/*
 * Pins down the text helpers behind responses and tokens, which store text as UTF-8 but count and
 * cut it in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "auth/AuthText.h"
#include "auth/UTokenGenerator.h"

namespace {

TEST(AuthText, Latin1CodesBecomeUtf8) {
  std::string text;
  for (const int code : {0x00, 0x41, 0x7F, 0x80, 0xE9, 0xFF}) AppendLatin1Char(text, static_cast<uint8_t>(code));
  // The explicit size 9 is needed because the text starts with a zero byte, at which a plain
  // literal would end.
  EXPECT_EQ(text, std::string("\x00" "A\x7F\xC2\x80\xC3\xA9\xC3\xBF", 9));
  EXPECT_EQ(Utf16Length(text), 6u);
}

struct TSubstringCase {
  const char* Text;
  size_t Start;
  size_t Count;
  const char* Expected;
};

TEST(AuthText, SubstringCountsUtf16Units) {
  const TSubstringCase cases[] = {
      {"abcdef", 0, 4, "abcd"},
      {"abc", 0, 4, "abc"},
      {"abcdef", 2, 4, "cdef"},
      {"", 0, 4, ""},
      {"äöüßx", 1, 3, "öüß"},
      {"a\xF0\x9F\x98\x80" "b", 0, 3, "a\xF0\x9F\x98\x80"},  // U+1F600 takes two units
      {"a\xF0\x9F\x98\x80" "b", 0, 2, "a\xEF\xBF\xBD"},      // ... and is cut in half
      {"a\xF0\x9F\x98\x80" "b", 2, 2, "\xEF\xBF\xBD" "b"},
      {"a\xFF" "b", 0, 3, "a\xEF\xBF\xBD" "b"},  // an invalid byte
  };
  // A cut through a surrogate pair leaves a half that UTF-8 cannot hold, so U+FFFD takes its
  // place.
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16Substring(c.Text, c.Start, c.Count), c.Expected) << c.Text << " " << c.Start;
  }
  EXPECT_EQ(Utf16Length("a\xF0\x9F\x98\x80" "b\xC3\xA9"), 5u);
}

TEST(AuthText, Utf16BytesAreLittleEndianCodeUnits) {
  EXPECT_TRUE(StringToUtf16Bytes("").empty());
  // U+8BBE becomes BE 8B; U+1F600 becomes the pair D83D DE00, stored as 3D D8 00 DE.
  EXPECT_EQ(StringToUtf16Bytes("A\xC3\xA9\xE8\xAE\xBE\xF0\x9F\x98\x80"),
            (std::vector<uint8_t>{0x41, 0x00, 0xE9, 0x00, 0xBE, 0x8B, 0x3D, 0xD8, 0x00, 0xDE}));
}

}  // namespace
