/*
 * Checks the two pure functions behind bundle lookups: NormalizeBundlePath, which turns a URL or
 * an archive entry name into a map key, and GetMimeType, which picks a content type from the key's
 * extension. Both are driven by tables of input and expected output.
 */
#include "bundle/BundlePath.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/VirtualOrigin.h"

namespace {

// Ends with "/", which the case that cuts off the last character relies on.
const std::string kOrigin(Platform::kVirtualOrigin);

// For the origin followed by Index.HTML?x=1#top, the origin goes, the text from "?" on is cut, and
// the rest is lowered to index.html. An empty rest also becomes index.html. Just one leading slash
// is dropped, so //x.js keeps one, and neither percent escapes nor ".." are resolved.
TEST(BundlePathTest, NormalizesUrlsAndEntryNamesToMapKeys) {
  std::string upperOrigin = kOrigin;
  // The cast to unsigned char is required because toupper is undefined for negative char values.
  for (char& c : upperOrigin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::pair<std::string, std::string> cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {kOrigin, "index.html"},
      {kOrigin.substr(0, kOrigin.size() - 1), "index.html"},  // another origin: no closing "/"
      {kOrigin + "Index.HTML?x=1#top", "index.html"},
      {upperOrigin + "App/Main.JS", "app/main.js"},
      {kOrigin + "app/settings", "app/settings"},
      {kOrigin + "?q=1", "index.html"},
      {"https://evil.example/app.js", "index.html"},
      {"file:///etc/passwd", "index.html"},
      {"Assets\\Img\\Logo.PNG", "assets/img/logo.png"},
      {"assets/", "assets/"},
      {"/index.html", "index.html"},
      {"//x.js", "/x.js"},
      {"a%20b.js", "a%20b.js"},
      {"a/../b.js", "a/../b.js"},
      {"page?.html", "page"},
      {"page#.html", "page"},
      {"#only", "index.html"},
      {"\xC3\x84pfel.JS", "\xC3\x84pfel.js"},  // only A to Z change
  };
  for (const auto& [input, key] : cases) EXPECT_EQ(NormalizeBundlePath(input), key) << input;
}

// The last dot decides, so bundle.js.map is typed by "map"; a dot in a folder name, as in
// dir.v2/file, does not count as an extension.
TEST(BundlePathTest, ContentTypeByLowerCasedExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"old.HTM", "text/html; charset=utf-8"},
      {"app.js", "application/javascript; charset=utf-8"},
      {"site.css", "text/css; charset=utf-8"},
      {"data.json", "application/json; charset=utf-8"},
      {"icon.svg", "image/svg+xml"},
      {"a.png", "image/png"},
      {"a.jpg", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.gif", "image/gif"},
      {"a.webp", "image/webp"},
      {"favicon.ico", "image/x-icon"},
      {"f.woff2", "font/woff2"},
      {"f.woff", "font/woff"},
      {"f.ttf", "font/ttf"},
      {"bundle.js.map", "application/json; charset=utf-8"},
      {"LICENSE", "application/octet-stream"},
      {"module.mjs", "application/octet-stream"},
      {"dir.v2/file", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(GetMimeType(key), type) << key;
}

}  // namespace
