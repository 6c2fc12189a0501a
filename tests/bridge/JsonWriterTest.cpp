#include <gtest/gtest.h>

#include "bridge/UJsonWriter.h"

namespace {

std::string Escaped(std::string_view value) {
  TJsonWriter writer;
  writer.String(value);
  return writer.Take();
}

TEST(JsonWriter, EscapesStringsExactlyAsRepliesNeed) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"C:/x/y", R"("C:\/x\/y")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001F")"},
      {"\x0B\x1A", R"("\u000B\u001A")"},
      {"\x7F", "\"\x7F\""},
      {"防沉迷 نظام é", "\"防沉迷 نظام é\""},
      {"", R"("")"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(Escaped(value), expected);
}

// The web view refuses a reply that is not valid UTF-8, so the page would never get it:
// each broken piece (the longest start of a sequence that could still have been valid)
// becomes one U+FFFD, in keys and values alike; valid text stays as it is.
TEST(JsonWriter, NeverWritesInvalidUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::pair<std::string, std::string> cases[] = {
      {"A_\xFF\xFE_1.jpg", "A_" + r + r + "_1.jpg"},  // a name from another code page
      {"\x80x\xBF", r + "x" + r},                      // continuation bytes without a lead
      {"x\xC3", "x" + r},                               // cut off at the end
      {"\xE2\x82(", r + "("},                          // cut off before another character
      {"\xF0\x9F\x98", r},                            // three of four bytes
      {"\xC0\xAF", r + r},                             // overlong "/"
      {"\xE0\x80\xAF", r + r + r},                     // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},                     // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},             // above U+10FFFF
      {"\xF5\xF8\xFF", r + r + r},                     // bytes that never begin a sequence
      {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
       "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},  // the edges of valid
      {"\xFF\"\n", r + "\\\"\\n"},                    // escapes still follow
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(Escaped(value), "\"" + expected + "\"") << value;
    TJsonWriter writer;
    writer.BeginObject().AddString(value, "v").EndObject();
    EXPECT_EQ(writer.Take(), "{\"" + expected + "\":\"v\"}") << value;
  }
}

TEST(JsonWriter, WritesCompactMembersInTheOrderAdded) {
  TJsonWriter writer;
  writer.BeginObject().AddString("type", "x_response").AddString("requestId", "").AddBool("ok", false).AddInt("n", -5);
  writer.Key("photos").BeginArray();
  writer.BeginObject().AddString("fileName", "a.jpg").EndObject();
  writer.BeginObject().AddInt("fileSize", 9223372036854775807LL).EndObject();
  writer.EndArray().Key("empty").BeginArray().EndArray().AddBool("success", true).EndObject();
  EXPECT_EQ(writer.Take(),
            R"({"type":"x_response","requestId":"","ok":false,"n":-5,"photos":[{"fileName":"a.jpg"},)"
            R"({"fileSize":9223372036854775807}],"empty":[],"success":true})");
}

}  // namespace
