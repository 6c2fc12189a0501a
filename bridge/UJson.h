#pragma once
// Reading bridge requests. Parsing keeps every number as the text that the message
// holds, so a member read as text gives the number exactly as written.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

using TJsonValue = rapidjson::Value;
using TJsonDocument = rapidjson::Document;

// A member that cannot be read as the wanted type, or a value that is not an object
// where one is needed. Its message reaches only the bridge's diagnostic line.
class EJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole text as one JSON value; false for text that is not well-formed JSON
// (trailing content included).
bool ParseJson(std::string_view text, TJsonDocument& document);
// The same, in place: the document's strings are the text's own bytes (no copy), so the
// text is changed and must outlive the document.
bool ParseJsonInPlace(std::string& text, TJsonDocument& document);

// The member's value by exact name, the first one when a name occurs twice; nullptr
// when absent. Raises EJsonError when `object` is not an object.
const TJsonValue* FindJsonMember(const TJsonValue& object, std::string_view name);

// Raises EJsonError (invalid cast) unless the value is an object.
const TJsonValue& AsJsonObject(const TJsonValue& value);

// Absent or null gives the default; a string its text; a number its text as written;
// true and false "true" and "false"; an object or array raises EJsonError.
std::string GetJsonString(const TJsonValue& object, std::string_view name, const std::string& defaultValue);

// GetJsonString without the copy, for large members (image data): the view lives as
// long as the parsed document (or the default's text).
std::string_view GetJsonStringView(const TJsonValue& object, std::string_view name, std::string_view defaultValue);

// As GetJsonString, but a number or string whose text is an integer in the signed 64-bit
// range gives that integer, true and false 1 and 0; anything else raises EJsonError.
int64_t GetJsonInt64(const TJsonValue& object, std::string_view name, int64_t defaultValue);
