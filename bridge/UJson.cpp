#include "bridge/UJson.h"

#include <limits>

#include "common/Utf8.h"

namespace {
// Iterative parsing: nesting depth cannot exhaust the stack.
constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
}  // namespace

bool ParseJson(std::string_view text, TJsonDocument& document) {
  document.Parse<kParseFlags>(text.data(), text.size());
  return !document.HasParseError();
}

bool ParseJsonInPlace(std::string& text, TJsonDocument& document) {
  // The in-place parser reads up to the terminating NUL: a NUL inside the text would
  // end it early, where the counted parser sees the same byte as the end too. Its
  // UTF-8 check takes a sequence's continuation bytes without looking, so a sequence
  // cut off by the end would read past the NUL: text that is not UTF-8 goes to the
  // counted parser, which reports the same error.
  if (text.find('\0') != std::string::npos || !IsValidUtf8(text)) return ParseJson(text, document);
  document.ParseInsitu<kParseFlags>(text.data());
  return !document.HasParseError();
}

const TJsonValue& AsJsonObject(const TJsonValue& value) {
  if (!value.IsObject()) throw EJsonError("Invalid class typecast: JSON value is not an object");
  return value;
}

const TJsonValue* FindJsonMember(const TJsonValue& object, std::string_view name) {
  const TJsonValue& checked = AsJsonObject(object);
  // Linear scan in member order, so the first of duplicate names counts.
  for (auto it = checked.MemberBegin(); it != checked.MemberEnd(); ++it) {
    const TJsonValue& key = it->name;
    if (std::string_view(key.GetString(), key.GetStringLength()) == name) return &it->value;
  }
  return nullptr;
}

namespace {

std::string_view ValueText(const TJsonValue& value, std::string_view name, const char* wanted) {
  if (value.IsString()) return {value.GetString(), value.GetStringLength()};
  if (value.IsTrue()) return "true";
  if (value.IsFalse()) return "false";
  throw EJsonError("Cannot convert JSON " + std::string(value.IsObject() ? "object" : "array") + " member '" +
                   std::string(name) + "' to " + wanted);
}

bool ParseInt64(std::string_view text, int64_t& result) {
  if (text.empty()) return false;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // Accumulate as a negative number: its range holds the signed minimum.
  int64_t value = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    if (value < (kMin + digit) / 10) return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return false;
    value = -value;
  }
  result = value;
  return true;
}

}  // namespace

std::string_view GetJsonStringView(const TJsonValue& object, std::string_view name, std::string_view defaultValue) {
  const TJsonValue* member = FindJsonMember(object, name);
  if (member == nullptr || member->IsNull()) return defaultValue;
  return ValueText(*member, name, "text");
}

std::string GetJsonString(const TJsonValue& object, std::string_view name, const std::string& defaultValue) {
  return std::string(GetJsonStringView(object, name, defaultValue));
}

int64_t GetJsonInt64(const TJsonValue& object, std::string_view name, int64_t defaultValue) {
  const TJsonValue* member = FindJsonMember(object, name);
  if (member == nullptr || member->IsNull()) return defaultValue;
  if (member->IsTrue()) return 1;
  if (member->IsFalse()) return 0;
  const std::string_view text = ValueText(*member, name, "an integer");
  int64_t value = 0;
  if (!ParseInt64(text, value))
    throw EJsonError("'" + std::string(text) + "' is not a valid 64-bit integer (member '" + std::string(name) + "')");
  return value;
}
