// The text helpers of the WebKitGTK backend.
#include <gtest/gtest.h>

#include "platform/linux/webview/WebViewText.h"

using namespace Platform;

// Pins down by example how URL patterns match, how a scheme is read from a URL, how a header block
// is cut into pairs and how text becomes a JavaScript string literal. The matching tests and the
// size test loop over tables and print the failing case; the others compare single results. No
// state passes between the tests, so their order does not matter.
TEST(WebViewText, WildcardMatching) {
  struct TCase {
    const char* Pattern;
    const char* Text;
    bool Matches;
  };
  // The pattern must cover the whole text, and a star may stand for nothing. In "a*c" against
  // "abcbc", stopping at the first "c" would leave "bc" over, so the star has to stretch to "bcb".
  const TCase cases[] = {
      {"pellokin-app://app.pellokin.invalid/*", "pellokin-app://app.pellokin.invalid/", true},
      {"pellokin-app://app.pellokin.invalid/*", "pellokin-app://app.pellokin.invalid/a/b.js?x=1", true},
      {"pellokin-app://app.pellokin.invalid/*", "pellokin-app://app.pellokin.invalid", false},
      {"pellokin-app://app.pellokin.invalid/*", "pellokin-app://app.pellokin.invalid.evil/", false},
      {"pellokin-app://app.pellokin.invalid/*", "PELLOKIN-APP://app.pellokin.invalid/", false},
      {"*", "", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"a*c", "abcbc", true},
      {"abc", "abc", true},
      {"abc", "abcd", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(MatchesWildcard(c.Pattern, c.Text), c.Matches) << c.Pattern << " / " << c.Text;
}

TEST(WebViewText, UriFiltersIgnoreTheLetterCaseOfSchemeAndHostOnly) {
  struct TCase {
    const char* Url;
    bool Matches;
  };
  const char* pattern = "pellokin-app://app.pellokin.invalid/*";
  // The "/" after the host in the pattern must be met right there: in "invalid?x=/" the next
  // character is "?", and the later slash does not help. The "blob:" case shows that a match
  // cannot start in the middle of the URL.
  const TCase cases[] = {
      {"pellokin-app://app.pellokin.invalid/", true},
      {"pellokin-app://APP.PELLOKIN.INVALID/", true},
      {"PELLOKIN-APP://App.Pellokin.Invalid/Index.HTML", true},
      {"pellokin-app://APP.PELLOKIN.INVALID", false},             // no path: no "/" to match
      {"pellokin-app://APP.PELLOKIN.INVALID.evil/", false},
      {"pellokin-app://app.pellokin.invalid?x=/", false},
      {"blob:pellokin-app://app.pellokin.invalid/1", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(MatchesUriFilter(pattern, c.Url), c.Matches) << c.Url;
  EXPECT_TRUE(MatchesUriFilter("pellokin-app://app.pellokin.invalid/Index.html", "pellokin-app://APP.pellokin.invalid/Index.html"));
  EXPECT_FALSE(MatchesUriFilter("pellokin-app://app.pellokin.invalid/Index.html", "pellokin-app://app.pellokin.invalid/index.html"))
      << "the path keeps its letter case";
}

TEST(WebViewText, SchemeOfUrl) {
  // The scheme comes back in lower case, and a filter pattern with a star is accepted as well as a
  // URL.
  EXPECT_EQ(SchemeOf("Pellokin-App://host/*"), "pellokin-app");
  EXPECT_EQ(SchemeOf("https://x/"), "https");
  EXPECT_EQ(SchemeOf("no scheme here"), "");
}

TEST(WebViewText, HeaderBlockSplitsOnCrLf) {
  const auto headers = SplitHeaderBlock(
      "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store, no-cache, must-revalidate\r\nPragma: no-cache");
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0], std::make_pair(std::string("Content-Type"), std::string("text/html; charset=utf-8")));
  EXPECT_EQ(headers[1].second, "no-store, no-cache, must-revalidate");
  EXPECT_EQ(headers[2], std::make_pair(std::string("Pragma"), std::string("no-cache")));
  EXPECT_TRUE(SplitHeaderBlock("").empty());
  // Only "A:b" counts: "junk" has no colon and ": x" has an empty name. The space after the colon
  // is optional.
  EXPECT_EQ(SplitHeaderBlock("junk\r\n: x\r\nA:b").size(), 1u);
}

TEST(WebViewText, JavaScriptLiteralEscapesWhatCouldEndOrBreakIt) {
  // Backslash and quote are escaped one by one, so the two characters \" in the input become four,
  // \\\" in the output.
  EXPECT_EQ(JavaScriptStringLiteral(R"({"a":"q\"b\\"})"), R"("{\"a\":\"q\\\"b\\\\\"}")");
  EXPECT_EQ(JavaScriptStringLiteral("l1\nl2\r\t\x01"), R"("l1\nl2\r\t\u0001")");
  // Inside an HTML script element, "</script>" would end the script even within a string, so "<"
  // is written as an escape.
  EXPECT_EQ(JavaScriptStringLiteral("</script>"), R"("\u003C/script>")");
  // These bytes are U+2028 and U+2029 in UTF-8, which older JavaScript engines take as line ends
  // inside a string. The C++ literal is split because "b" and "c" are hex digits and would be read
  // as part of the \x escape.
  EXPECT_EQ(JavaScriptStringLiteral("a\xE2\x80\xA8" "b\xE2\x80\xA9" "c"), R"("a\u2028b\u2029c")");
  EXPECT_EQ(JavaScriptStringLiteral("中文"), "\"中文\"");
}

// The reply buffer that may hold a secret is made its exact size at once: the size
// matches what is written, so the buffer never grows and leaves no copy behind.
TEST(WebViewText, JavaScriptLiteralSizeIsExact) {
  // "\xE2\x80" is a U+2028 or U+2029 cut off before its last byte, where size and writer must
  // still agree. The thousand quotes double and gain the enclosing pair: 2002 bytes.
  const std::string cases[] = {"", R"({"seed":"a\"b"})", "l1\nl2\r\t\x01\x7F", "</script>", "a\xE2\x80\xA8" "b\xE2\x80\xA9",
                               "\xE2\x80", "中文", std::string(1000, '"')};
  for (const std::string& text : cases) {
    std::string out;
    const size_t size = JavaScriptStringLiteralSize(text);
    out.reserve(size);
    // reserve may give more than was asked for, so the capacity is noted here rather than taken to
    // equal the size.
    const size_t capacity = out.capacity();
    AppendJavaScriptStringLiteral(out, text);
    EXPECT_EQ(out.size(), size) << text;
    EXPECT_EQ(out.capacity(), capacity) << text;
    EXPECT_EQ(out, JavaScriptStringLiteral(text));
  }
}
