#pragma once
// The image payload of picture requests: a data URL or bare Base64.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The largest picture a page may store: a request whose data decodes to more is
// refused before anything is decoded or written.
inline constexpr size_t kMaxDecodedImageBytes = size_t{32} << 20;

// Raises the refusal (naming the limit) when the payload decodes to more than
// kMaxDecodedImageBytes; costs one pass over the text and no memory.
void CheckDecodedImageSize(std::string_view text);

// Drops everything up to and including the first comma (a data-URL head), then decodes
// the rest as lenient Base64: characters outside the alphabet are skipped. Fails only
// for a picture over the limit.
std::vector<uint8_t> DecodeImageData(std::string_view text);
