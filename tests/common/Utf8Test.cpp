#include <gtest/gtest.h>

#include "common/Utf8.h"

namespace {

TEST(Utf8, ValidityFollowsTheStrictRules) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"防沉迷 é \xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
      {"\xED\x9F\xBF", true},           // U+D7FF, just below the surrogates
      {"A_\xFF\xFE_1.jpg", false},
      {"\xC0\x80", false},              // overlong NUL
      {"\xED\xB0\x80", false},          // a low surrogate on its own
      {"\xF4\x90\x80\x80", false},      // above U+10FFFF
      {"\xE6\xB2", false},              // cut off
      {"\xBF", false},                  // a continuation without a lead
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

}  // namespace
