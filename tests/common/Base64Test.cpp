/*
 * Checks Base64 encoding against known pairs, and lenient decoding against text with foreign
 * characters, missing padding and line breaks. The two small helpers turn bytes into strings for
 * readable comparisons, while the random test works on the byte vectors directly.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/Base64.h"

namespace {

std::string Decoded(std::string_view text) {
  const auto bytes = Base64DecodeLenient(text);
  // Built from a range, so zero bytes in the decoded data would not cut the string short.
  return std::string(bytes.begin(), bytes.end());
}

std::string Encoded(std::string_view text) {
  return Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Base64, EncodesTheRfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Encoded(plain), encoded);
    EXPECT_EQ(Decoded(encoded), plain);
  }
}

TEST(Base64, DecodingSkipsEverythingOutsideTheAlphabet) {
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\r\nYmFy", "foobar"},
      {"Z m 9 v", "foo"},
      {"====Zm9v====", "foo"},
      {"Zm9vYg", "foob"},      // a group of two symbols completes one byte
      {"Zm9vYmE", "fooba"},    // three symbols complete two
      {"Zm9vY", "foo"},        // one symbol alone completes nothing
      {"-_.!*Zm9v\xC3\xA9", "foo"},
      {std::string("Zm\0" "9v", 5), "foo"},
      {"", ""},
      {"====", ""},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(Decoded(text), plain) << text;
}

TEST(Base64, RoundTripsRandomBytesOfEveryLengthAroundTheBlockSize) {
  // The fixed seed gives the same bytes on each run, so a failing size can be reproduced.
  std::mt19937 random(7);
  for (size_t size = 0; size < 70; ++size) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    const std::string text = Base64Encode(bytes);
    // Whole groups of four, rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
    EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
    EXPECT_EQ(Base64DecodeLenient(text), bytes);
    // Breaking the text into lines changes nothing.
    std::string wrapped;
    // A break goes in before indexes 4, 9, 14, 19 and so on. As 5 and 4 share no factor, longer
    // texts are broken at each position within a group of four.
    for (size_t i = 0; i < text.size(); ++i) wrapped += (i % 5 == 4 ? "\r\n" : "") + std::string(1, text[i]);
    EXPECT_EQ(Base64DecodeLenient(wrapped), bytes);
  }
}

}  // namespace
