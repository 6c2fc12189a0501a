#pragma once
// The image payload of picture requests: a data URL or bare Base64.

#include <cstdint>
#include <string_view>
#include <vector>

// Drops everything up to and including the first comma (a data-URL head), then decodes
// the rest as lenient Base64: characters outside the alphabet are skipped, never fails.
std::vector<uint8_t> DecodeImageData(std::string_view text);
