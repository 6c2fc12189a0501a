#pragma once
// The build's plain authentication settings in the forms the tests compare against,
// and small readers for reply texts.

#include <string>
#include <vector>

#include "AuthTestSettings.h"
#include "auth/AuthText.h"
#include "bridge/UJson.h"

namespace AuthTest {

inline std::string Seed() { return std::string(std::begin(AuthTestSettings::kSeed), std::end(AuthTestSettings::kSeed)); }

// A response secret as text: each code unit 0..255 in UTF-8.
template <size_t N>
std::string Latin1Text(const uint8_t (&codes)[N]) {
  std::string text;
  for (const uint8_t code : codes) AppendLatin1Char(text, code);
  return text;
}

// The member names of a reply object, in order.
inline std::vector<std::string> MemberNames(const std::string& reply) {
  TJsonDocument document;
  std::vector<std::string> names;
  if (!ParseJson(reply, document) || !document.IsObject()) return names;
  for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i) {
    const auto& name = (document.MemberBegin() + i)->name;
    names.emplace_back(name.GetString(), name.GetStringLength());
  }
  return names;
}

// A string member of a reply, or "<absent>".
inline std::string Member(const std::string& reply, const char* name) {
  TJsonDocument document;
  if (!ParseJson(reply, document) || !document.IsObject()) return "<not an object>";
  const TJsonValue* value = FindJsonMember(document, name);
  if (value == nullptr) return "<absent>";
  if (value->IsBool()) return value->GetBool() ? "true" : "false";
  return GetJsonString(document, name, "");
}

}  // namespace AuthTest
