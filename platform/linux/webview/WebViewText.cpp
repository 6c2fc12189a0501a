/*
 * Pure string work for the web view backend: checking URLs against wildcard filters, cutting
 * header blocks into pairs and writing text as a JavaScript literal. A filter check folds the
 * scheme and host of both strings, then runs the wildcard matcher on the results. A literal is
 * sized in one pass and written in another, and the two must class every byte alike. The functions
 * share no state and work on bytes.
 */
#include "platform/linux/webview/WebViewText.h"

#include <algorithm>
#include <cstdio>

#include "common/TextUtil.h"

namespace Platform {

bool MatchesWildcard(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-tracking point: the last '*' seen.
  size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, so a star in the pattern stays a wildcard even where
    // the text has a '*' too.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it. For
      // "*ab" against "aab", 'b' fails on the second 'a', the star takes the first 'a', and "ab"
      // then matches.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {
// The URL with its scheme and authority (up to the path, query or fragment) lower-cased.
std::string LowerSchemeAndHost(std::string_view url) {
  const size_t start = url.find("://");
  if (start == std::string_view::npos) return std::string(url);
  const size_t end = std::min(url.find_first_of("/?#", start + 3), url.size());
  return LowerAscii(url.substr(0, end)).append(url.substr(end));
}
}  // namespace

bool MatchesUriFilter(std::string_view pattern, std::string_view url) {
  return MatchesWildcard(LowerSchemeAndHost(pattern), LowerSchemeAndHost(url));
}

std::string SchemeOf(std::string_view url) {
  const size_t end = url.find("://");
  if (end == std::string_view::npos) return {};
  std::string scheme(url.substr(0, end));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return scheme;
}

namespace {
// The casts keep UTF-8 bytes above 0x7F, negative where char is signed, from counting as blanks.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> SplitHeaderBlock(std::string_view block) {
  std::vector<std::pair<std::string, std::string>> headers;
  while (!block.empty()) {
    const size_t end = block.find("\r\n");
    // The last line needs no CR LF: with npos, substr takes the rest.
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    // The first colon divides the line, so a value may hold colons itself.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    if (name.empty()) continue;
    headers.emplace_back(std::string(name), std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return headers;
}

namespace {

// U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8; the length is checked before the later
// bytes are read.
bool IsLineOrParagraphSeparator(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) == 0x80 &&
         (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9);
}

}  // namespace

size_t JavaScriptStringLiteralSize(std::string_view text) {
  size_t size = 2;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') {
      size += 2;
    } else if (c == '<' || c < 0x20 || c == 0x7F) {
      size += 6;
    } else if (IsLineOrParagraphSeparator(text, i)) {
      size += 6;
      // Three bytes became one escape; the loop's own step skips the third.
      i += 2;
    } else {
      size += 1;
    }
  }
  return size;
}

std::string JavaScriptStringLiteral(std::string_view text) {
  std::string out;
  out.reserve(JavaScriptStringLiteralSize(text));
  AppendJavaScriptStringLiteral(out, text);
  return out;
}

void AppendJavaScriptStringLiteral(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Keeps a "</script>" in the text from ending an inline script.
      case '<': out += "\\u003C"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", c);
          out += escape;
        } else if (IsLineOrParagraphSeparator(text, i)) {
          out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace Platform
