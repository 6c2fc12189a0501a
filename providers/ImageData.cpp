/*
 * Limits a picture's decoded size before decoding it, in the request's own buffer where that is
 * writable and otherwise into a new vector.
 */
#include "providers/ImageData.h"

#include <stdexcept>

#include "bridge/UWebViewBridge.h"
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

TDecodedImage DecodeImageData(std::string_view text) {
  CheckDecodedImageSize(text);
  const std::string_view payload = Payload(text);
  if (const std::span<char> writable = WritableRequestText(payload); !writable.empty()) {
    // Base64 turns four characters into three bytes, so the output fits over its own text. The
    // result only borrows this buffer, which must outlive it.
    const size_t size = Base64DecodeLenientInPlace(writable.data(), writable.size());
    return TDecodedImage(reinterpret_cast<const uint8_t*>(writable.data()), size);
  }
  return TDecodedImage(Base64DecodeLenient(payload));
}
