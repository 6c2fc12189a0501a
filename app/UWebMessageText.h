#pragma once
// The message channel's text rules, apart from the window that uses them.

#include <cstddef>
#include <string>
#include <string_view>

// A page message as the web view gives it (its JSON text) turned into the bridge's
// message text: a JSON string literal loses its enclosing quotation marks, then each
// \" becomes " and each \\ becomes \ (one left-to-right pass each); every other escape
// stays as written. Any other text comes back unchanged.
std::string UnwrapWebMessageJson(std::string_view json);
// The same, done in the text itself (every step only shortens it): no second copy of
// a message of many megabytes.
void UnwrapWebMessageJsonInPlace(std::string& json);

// Page messages longer than this are dropped before they are copied.
inline constexpr size_t kMaxWebMessageBytes = size_t{64} << 20;

// Whether a URL lies on the virtual origin (its text begins with the origin, letter
// case aside).
bool IsOnVirtualOrigin(std::string_view url);
