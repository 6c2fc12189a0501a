/*
 * Makes request URLs and archive entry names meet on one spelling, so both can be used as keys of
 * the same map, and picks a content type from the resulting key. For example,
 * "Assets\App.JS?v=2#top" becomes "assets/app.js", which is served as JavaScript.
 */
#include "bundle/BundlePath.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/TextUtil.h"
#include "platform/VirtualOrigin.h"

std::string NormalizeBundlePath(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  // assign(1, '/') rather than = "/": GCC 12 at -O3 warns falsely (-Wrestrict) on
  // assigning a literal to a string that may alias it.
  if (text.empty()) text.assign(1, '/');
  // A foreign origin is reduced to "/", which the next steps strip to nothing and then turn into
  // "index.html".
  if (text.find("://") != std::string::npos) {
    if (StartsWithNoCaseAscii(text, Platform::kVirtualOrigin))
      text.erase(0, Platform::kVirtualOrigin.size());
    else
      text.assign(1, '/');
  }
  // Only one slash goes: "//a.js" keeps the key "/a.js".
  if (!text.empty() && text.front() == '/') text.erase(0, 1);
  if (size_t query = text.find('?'); query != std::string::npos) text.resize(query);
  if (size_t fragment = text.find('#'); fragment != std::string::npos) text.resize(fragment);
  if (text.empty()) text = "index.html";
  return LowerAscii(text);
}

std::string_view GetMimeType(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".map", "application/json; charset=utf-8"},
  }};
  // The last dot of the whole key counts, not of its last segment: "v1.2/readme" yields
  // ".2/readme", matches no entry and gets the default type.
  const size_t dot = key.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = LowerAscii(key.substr(dot));
    for (const auto& [candidate, type] : kTypes)
      if (candidate == extension) return type;
  }
  return "application/octet-stream";
}
