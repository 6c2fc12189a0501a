#pragma once
// The key rule of the bundle's file map and the content types of its files.

#include <string>
#include <string_view>

// A URL or an archive entry name in, a map key out: "\" becomes "/", the virtual
// origin (any letter case) and one leading "/" go, query and fragment are cut, an
// empty rest names "index.html", and A to Z are lower-cased. A URL of any other
// origin becomes "index.html". No percent-decoding; "." and ".." stay, because
// keys are only ever looked up in the map.
std::string NormalizeBundlePath(std::string_view path);

// The content type for a map key, by its lower-cased extension (from the last ".");
// "application/octet-stream" for any other extension or none.
std::string_view GetMimeType(std::string_view key);
