#pragma once
// Text helpers of the WebKitGTK backend, kept free of GTK so that they can be tested
// on their own.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// A resource filter's pattern against a URL: '*' matches any run of characters,
// everything else matches itself (letter case included, as the runtime does).
bool MatchesWildcard(std::string_view pattern, std::string_view text);

// A resource filter's pattern against a request's URL, with the scheme and host of
// both compared without letter case: WebView2 sees URLs whose host the URL parser has
// lower-cased, while WebKit keeps a custom scheme's host as the page wrote it.
bool MatchesUriFilter(std::string_view pattern, std::string_view url);

// The scheme of a URL or pattern: the text before "://", lower-cased; empty if none.
std::string SchemeOf(std::string_view url);

// Splits a header block ("Name: value" lines joined by CR LF) into name and value
// pairs. Blanks around names and values are dropped; lines without a colon are
// skipped.
std::vector<std::pair<std::string, std::string>> SplitHeaderBlock(std::string_view block);

// The text as a JavaScript string literal in double quotes, safe to embed in a script:
// quotes, backslashes, control characters, U+2028, U+2029 and '<' are escaped.
std::string JavaScriptStringLiteral(std::string_view text);
// The same, appended to out; and its exact size, so that a buffer holding a reply with
// a secret can be made large enough at once (one that grows leaves copies behind).
void AppendJavaScriptStringLiteral(std::string& out, std::string_view text);
size_t JavaScriptStringLiteralSize(std::string_view text);

}  // namespace Platform
