#include "providers/ImageData.h"

#include "common/Base64.h"

std::vector<uint8_t> DecodeImageData(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  return Base64DecodeLenient(text);
}
