#include "bridge/UJsonWriter.h"

#include <array>

#include "common/Utf8.h"

namespace {

// 0: copy as is; otherwise the letter of a short escape, 'u' for \u00XX, or 'm' for a
// byte that begins or continues a multi-byte sequence, which must be well-formed.
constexpr std::array<char, 256> MakeEscapeTable() {
  std::array<char, 256> table{};
  for (int c = 0; c < 32; ++c) table[static_cast<size_t>(c)] = 'u';
  for (int c = 0x80; c < 256; ++c) table[static_cast<size_t>(c)] = 'm';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  table['/'] = '/';
  return table;
}
constexpr std::array<char, 256> kEscape = MakeEscapeTable();

}  // namespace

void TJsonWriter::BeforeValue() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (!FHasItems.empty()) {
    if (FHasItems.back()) FText.push_back(',');
    FHasItems.back() = true;
  }
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  FText.push_back('{');
  FHasItems.push_back(false);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  FText.push_back('}');
  FHasItems.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  BeforeValue();
  FText.push_back('[');
  FHasItems.push_back(false);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  FText.push_back(']');
  FHasItems.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view name) {
  BeforeValue();
  AppendEscaped(name);
  FText.push_back(':');
  FAfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendEscaped(value);
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  FText.append(value ? "true" : "false");
  return *this;
}

TJsonWriter& TJsonWriter::Int(int64_t value) {
  BeforeValue();
  FText.append(std::to_string(value));
  return *this;
}

void TJsonWriter::AppendEscaped(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  FText.reserve(FText.size() + value.size() + 2);
  FText.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < value.size(); ++i) {
    const char escape = kEscape[static_cast<unsigned char>(value[i])];
    if (escape == 0) continue;
    size_t broken = 0;
    if (escape == 'm') {
      const size_t length = Utf8SequenceAt(value, i, broken);
      if (length > 0) {
        i += length - 1;  // a well-formed character stays in the run
        continue;
      }
    }
    FText.append(value.data() + run, i - run);
    if (escape == 'm') {
      // The page would never get a reply that is not UTF-8: a broken piece becomes U+FFFD.
      FText.append("\xEF\xBF\xBD");
      i += broken - 1;
    } else if (escape == 'u') {
      const auto c = static_cast<unsigned char>(value[i]);
      const char code[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      FText.append(code, sizeof code);
    } else {
      FText.push_back('\\');
      FText.push_back(escape);
    }
    run = i + 1;
  }
  FText.append(value.data() + run, value.size() - run);
  FText.push_back('"');
}
