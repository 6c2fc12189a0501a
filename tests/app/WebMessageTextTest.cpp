// The message channel's text rules.
#include <gtest/gtest.h>

#include "app/UWebMessageText.h"
#include "platform/VirtualOrigin.h"

TEST(WebMessageText, StringMessagesAreUnwrappedOnlyForQuotesAndBackslashes) {
  struct TCase {
    const char* Json;
    const char* Message;
  };
  const TCase cases[] = {
      {R"({"type":"x"})", R"({"type":"x"})"},                                  // an object: unchanged
      {R"("{\"type\":\"x\"}")", R"({"type":"x"})"},                            // its string form
      {R"("{\"p\":\"a\\\"b\\\\c\"}")", R"({"p":"a\"b\\c"})"},                 // escaped quote and backslash in a value
      {R"("{\"p\":\"l1\\nl2\"}")", R"({"p":"l1\nl2"})"},                      // an escaped line feed inside a value
      {R"("{\n\"type\":\"x\"}")", R"({\n"type":"x"})"},                        // a line break between tokens stays escaped
      {R"("a\/b\u0041\t")", R"(a\/b\u0041\t)"},                                // other escapes stay as written
      {R"("")", ""},
      {R"(")", R"(")"},                                                        // one character: not enclosed
      {"42", "42"},
      {"true", "true"},
      {R"("\\\"")", R"(\")"},                                                  // one pass each: \\\" -> \\" -> \"
  };
  for (const TCase& c : cases) EXPECT_EQ(UnwrapWebMessageJson(c.Json), c.Message) << c.Json;
}

TEST(WebMessageText, VirtualOriginIsComparedWithoutLetterCase) {
  const std::string origin(Platform::kVirtualOrigin);
  EXPECT_TRUE(IsOnVirtualOrigin(origin));
  EXPECT_TRUE(IsOnVirtualOrigin(origin + "index.html"));
  std::string upper = origin;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(IsOnVirtualOrigin(upper + "X"));
  EXPECT_FALSE(IsOnVirtualOrigin(origin.substr(0, origin.size() - 1)));                   // no closing "/"
  EXPECT_FALSE(IsOnVirtualOrigin(origin.substr(0, origin.size() - 1) + ".evil.example/"));  // a longer host
  EXPECT_FALSE(IsOnVirtualOrigin(""));
}
