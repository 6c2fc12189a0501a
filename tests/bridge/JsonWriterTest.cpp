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
