// Any text as a page message's JSON, as the web view hands it to the window: unwrapping
// never crashes, never grows the text, leaves anything but a quoted string as it is,
// and keeps valid UTF-8 valid (it only drops ASCII quotation marks and backslashes), so
// the bridge always receives text it can answer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/UWebMessageText.h"
#include "common/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const std::string text = UnwrapWebMessageJson(json);
  const bool quoted = size >= 2 && json.front() == '"' && json.back() == '"';
  if (!quoted && text != json) std::abort();
  if (quoted && text.size() > size - 2) std::abort();
  if (IsValidUtf8(json) && !IsValidUtf8(text)) std::abort();
  // Every byte kept comes from the text between the quotation marks, in order.
  if (quoted) {
    size_t at = 1;
    for (const char c : text) {
      at = json.find(c, at);
      if (at == std::string_view::npos || at >= size - 1) std::abort();
      ++at;
    }
  }
  return 0;
}
