/*
 * Pins down the text helpers at their edges: control codes, zero values and bytes outside ASCII.
 */
#include <gtest/gtest.h>

#include "common/TextUtil.h"

namespace {

TEST(Trim, RemovesCodesUpTo32OnBothSidesOnly) {
  EXPECT_EQ(Trim(" \t\r\n\x01 a b \x1F "), "a b");
  // The length is passed because the string would otherwise end at the first zero byte.
  EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
  EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break space is not trimmed
  EXPECT_EQ(Trim("   "), "");
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" x "));
}

TEST(StatusHex, IsUpperCaseWithoutLeadingZeros) {
  EXPECT_EQ(StatusHex(0), "0");
  EXPECT_EQ(StatusHex(0xA), "A");
  EXPECT_EQ(StatusHex(0xC000000D), "C000000D");
  EXPECT_EQ(StatusHex(0x80070057), "80070057");
  // Only leading zeros go: 00ABCDEF loses two digits, while 0 above keeps one.
  EXPECT_EQ(StatusHex(0x00ABCDEF), "ABCDEF");
}

TEST(AsciiCase, OnlyLettersAToZChange) {
  EXPECT_EQ(LowerAscii("Index.HTML?X=1#Top"), "index.html?x=1#top");
  EXPECT_EQ(LowerAscii("ÄÉ"), "ÄÉ");
  EXPECT_TRUE(EqualsNoCaseAscii("zh-cn", "ZH-CN"));
  // Letter case is ignored in the text and in the prefix alike.
  EXPECT_TRUE(StartsWithNoCaseAscii("HTTPS://App/x", "https://app/"));
  EXPECT_FALSE(StartsWithNoCaseAscii("http", "https"));
}

}  // namespace
