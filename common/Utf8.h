#pragma once
// UTF-8 as the web view and the JSON reader accept it: no overlong forms, no
// surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <string_view>

// The byte count of the well-formed sequence that begins at text[at] (1 to 4), or 0
// when none begins there. On 0, brokenLength is the length of the broken piece (at
// least 1): the longest start of a sequence that could still have been valid, which a
// decoder replaces with one U+FFFD.
size_t Utf8SequenceAt(std::string_view text, size_t at, size_t& brokenLength);

bool IsValidUtf8(std::string_view text);
