#include "providers/ImageData.h"

#include <stdexcept>

#include "common/Base64.h"

namespace {

std::string_view Payload(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  return text;
}

}  // namespace

void CheckDecodedImageSize(std::string_view text) {
  if (Base64DecodedSizeLenient(Payload(text)) > kMaxDecodedImageBytes)
    throw std::runtime_error("图片过大：解码后的图片超过 32 MiB 上限");
}

std::vector<uint8_t> DecodeImageData(std::string_view text) {
  CheckDecodedImageSize(text);
  return Base64DecodeLenient(Payload(text));
}
