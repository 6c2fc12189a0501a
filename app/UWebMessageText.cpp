#include "app/UWebMessageText.h"

#include "common/TextUtil.h"
#include "platform/VirtualOrigin.h"

namespace {
std::string ReplaceAllOnce(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t found; (found = text.find(from, start)) != std::string_view::npos; start = found + from.size()) {
    out.append(text, start, found - start);
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}
}  // namespace

std::string UnwrapWebMessageJson(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::string(json);
  const std::string inner = ReplaceAllOnce(json.substr(1, json.size() - 2), "\\\"", "\"");
  return ReplaceAllOnce(inner, "\\\\", "\\");
}

bool IsOnVirtualOrigin(std::string_view url) { return StartsWithNoCaseAscii(url, Platform::kVirtualOrigin); }
