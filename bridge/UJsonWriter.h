#pragma once
// The reply writer: compact JSON, members in the order added. Strings escape the
// quotation mark, backslash and solidus, the five short control escapes, every other
// code below 32 as \u00XX in upper case, and leave the rest (non-ASCII included) as is,
// except that a broken UTF-8 sequence becomes U+FFFD: replies are always valid UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();

  TJsonWriter& Key(std::string_view name);
  TJsonWriter& String(std::string_view value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& Int(int64_t value);

  // name + value in one call; distinct names keep a string literal from turning into a bool.
  TJsonWriter& AddString(std::string_view name, std::string_view value) { return Key(name).String(value); }
  TJsonWriter& AddBool(std::string_view name, bool value) { return Key(name).Bool(value); }
  TJsonWriter& AddInt(std::string_view name, int64_t value) { return Key(name).Int(value); }

  // Room for a reply whose size is known roughly in advance (long lists).
  TJsonWriter& Reserve(size_t bytes) {
    FText.reserve(bytes);
    return *this;
  }

  const std::string& Text() const { return FText; }
  std::string Take() { return std::move(FText); }

 private:
  void BeforeValue();
  void AppendEscaped(std::string_view value);

  std::string FText;
  std::vector<bool> FHasItems;  // one entry per open object or array
  bool FAfterKey = false;
};
