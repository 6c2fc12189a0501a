/*
 * Checks the JSON reading helpers in two layers. The parser tests cover which texts ParseJson and
 * ParseJsonInPlace accept, including truncated UTF-8 and very deep nesting. The getter tests parse
 * a small object, read its member "v" as text or as a 64-bit integer, and separate three outcomes:
 * a converted value, the caller's default, or an EJsonError.
 */
#include <gtest/gtest.h>

#include "bridge/UJson.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed parse
// the document is still returned and the test runs on.
TJsonDocument Parse(const std::string& text) {
  TJsonDocument document;
  EXPECT_TRUE(ParseJson(text, document)) << text;
  return document;
}

TEST(JsonParse, RefusesTextThatIsNotOneWellFormedValue) {
  for (const std::string text : {"", "{", "{} x", "{}{}", "[1,]", "{\"a\":01}", "nul", "{\"a\":\"\x01\"}",
                                  "\"\xC3\x28\"", "{\"a\":NaN}"}) {
    TJsonDocument document;
    EXPECT_FALSE(ParseJson(text, document)) << text;
  }
}

// The in-place parser must stop at the text's end, also where a UTF-8 sequence is cut
// off by it (the sanitizers see a read past the buffer), and refuse what the counted
// parser refuses.
TEST(JsonParse, InPlaceStopsAtTheEndOfACutUtf8Sequence) {
  // The pieces are one byte of three, two of three, three of four and one of two, so the text ends
  // at different points inside a sequence.
  for (const std::string cut : {"\xED", "\xE2\x82", "\xF0\x9F\x98", "\xC3"}) {
    for (const std::string& text : {"{\"type\":\"auth_seed_request\",\"x\":\"  2}" + cut,
                                    "{\"type\":\"auth_seed_request\",\"x\":\"" + cut}) {
      // In-place parsing writes into its buffer, so it gets a copy and text stays intact for the
      // failure message. Trimming the capacity puts the end of the allocation close to the end of
      // the text, where a sanitizer can notice an overrun.
      std::string inPlace = text;
      inPlace.shrink_to_fit();
      TJsonDocument document;
      EXPECT_FALSE(ParseJsonInPlace(inPlace, document)) << text;
    }
  }
  std::string valid = "{\"type\":\"caf\xC3\xA9 \xE2\x82\xAC\"}";
  TJsonDocument document;
  ASSERT_TRUE(ParseJsonInPlace(valid, document));
  EXPECT_EQ(std::string(document["type"].GetString()), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(JsonParse, SurvivesDeepNesting) {
  TJsonDocument document;
  // A parser that called itself once per level could exhaust the stack at 100000 levels.
  EXPECT_TRUE(ParseJson(std::string(100000, '[') + std::string(100000, ']'), document));
}

struct TStringCase {
  const char* Json;
  const char* Expected;
};

// Numbers keep their written form, so 12.50 does not become 12.5 and a 30-digit integer loses no
// digits. A null value counts as missing and gives the default, and names are matched with case.
TEST(GetJsonString, ReadsEachKindOfValue) {
  const TStringCase cases[] = {
      {R"({"v":"text"})", "text"},
      {R"({"v":12.50})", "12.50"},  // the number's text as written
      {R"({"v":-0.0e+10})", "-0.0e+10"},
      {R"({"v":123456789012345678901234567890})", "123456789012345678901234567890"},
      {R"({"v":true})", "true"},
      {R"({"v":false})", "false"},
      {R"({"v":null})", "default"},
      {R"({})", "default"},
      {R"({"V":"other case"})", "default"},
      {R"({"v":"first","v":"second"})", "first"},
      {R"({"v":"\u00e9\ud83d\ude00"})", "\xC3\xA9\xF0\x9F\x98\x80"},
      {R"({"inner":{"v":"nested"}})", "default"},  // own members only
  };
  for (const auto& c : cases) {
    const TJsonDocument document = Parse(c.Json);
    EXPECT_EQ(GetJsonString(document, "v", "default"), c.Expected) << c.Json;
  }
}

TEST(GetJsonString, KeepsEscapedNulCharacters) {
  const TJsonDocument document = Parse(R"({"v":"a\u0000b"})");
  // The explicit length 3 is needed because building the string from a plain literal would stop at
  // the NUL and compare against "a".
  EXPECT_EQ(GetJsonString(document, "v", ""), std::string("a\0b", 3));
}

TEST(GetJsonString, ObjectsAndArraysCannotBeReadAsText) {
  for (const char* json : {R"({"v":{}})", R"({"v":[]})", R"({"v":[1]})"}) {
    const TJsonDocument document = Parse(json);
    EXPECT_THROW(GetJsonString(document, "v", ""), EJsonError) << json;
  }
}

// A root that is not an object raises the error instead of quietly giving the default.
TEST(GetJsonString, NeedsAnObject) {
  const TJsonDocument document = Parse("[1]");
  EXPECT_THROW(GetJsonString(document, "v", ""), EJsonError);
}

// Integers may also arrive as decimal text, and booleans count as 1 and 0. The default 77 differs
// from the converted values, so a fallback cannot be mistaken for a real 0.
TEST(GetJsonInt64, ReadsIntegersInRange) {
  const std::pair<const char*, int64_t> cases[] = {
      {R"({"v":0})", 0},
      {R"({"v":-0})", 0},
      {R"({"v":1741156212000})", 1741156212000},
      {R"({"v":"1741156212000"})", 1741156212000},
      {R"({"v":9223372036854775807})", INT64_MAX},
      {R"({"v":-9223372036854775808})", INT64_MIN},
      {R"({"v":"-42"})", -42},
      {R"({"v":true})", 1},
      {R"({"v":false})", 0},
      {R"({"v":null})", 77},
      {R"({})", 77},
  };
  for (const auto& [json, expected] : cases) {
    const TJsonDocument document = Parse(json);
    EXPECT_EQ(GetJsonInt64(document, "v", 77), expected) << json;
  }
}

// A fraction or exponent is refused even when the value is whole, as in 1.0 and 1e3. The two long
// numbers lie one step outside the int64_t range, and text must be digits with at most a leading
// minus, without blanks.
TEST(GetJsonInt64, RefusesEverythingElse) {
  for (const char* json : {R"({"v":1.5})", R"({"v":1.0})", R"({"v":1e3})", R"({"v":9223372036854775808})",
                           R"({"v":-9223372036854775809})", R"({"v":"12a"})", R"({"v":""})", R"({"v":" 12"})",
                           R"({"v":"-"})", R"({"v":{}})", R"({"v":[]})"}) {
    const TJsonDocument document = Parse(json);
    EXPECT_THROW(GetJsonInt64(document, "v", 0), EJsonError) << json;
  }
}

}  // namespace
