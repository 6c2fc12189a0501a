/*
 * Strips the JSON string literal of a page message down to its text within one buffer; the copying
 * form runs the in-place one on its own copy.
 */
#include "app/UWebMessageText.h"

#include "common/TextUtil.h"
#include "platform/VirtualOrigin.h"

namespace {
// One left-to-right pass replacing each two-byte `from` by the byte `to`, in place.
void ReplacePairInPlace(std::string& text, std::string_view from, char to) {
  size_t write = 0;
  for (size_t read = 0; read < text.size();) {
    if (read + 1 < text.size() && text[read] == from[0] && text[read + 1] == from[1]) {
      text[write++] = to;
      read += 2;
    } else {
      text[write++] = text[read++];
    }
  }
  text.resize(write);
}
}  // namespace

void UnwrapWebMessageJsonInPlace(std::string& json) {
  // A lone quotation mark is both front and back, so the length test keeps it from being stripped
  // twice.
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return;
  json.pop_back();
  json.erase(0, 1);
  ReplacePairInPlace(json, "\\\"", '"');
  ReplacePairInPlace(json, "\\\\", '\\');
}

std::string UnwrapWebMessageJson(std::string_view json) {
  std::string text(json);
  UnwrapWebMessageJsonInPlace(text);
  return text;
}

bool IsOnVirtualOrigin(std::string_view url) { return StartsWithNoCaseAscii(url, Platform::kVirtualOrigin); }
