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

// Decoded picture bytes: written over the request's own text when the payload lies in
// it (WritableRequestText, no second buffer of a picture's size), else owned.
class TDecodedImage {
 public:
  explicit TDecodedImage(std::vector<uint8_t> owned) : FOwned(std::move(owned)), FData(FOwned.data()), FSize(FOwned.size()) {}
  TDecodedImage(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  TDecodedImage(const TDecodedImage&) = delete;
  TDecodedImage& operator=(const TDecodedImage&) = delete;
  const uint8_t* data() const { return FData; }
  size_t size() const { return FSize; }

 private:
  std::vector<uint8_t> FOwned;
  const uint8_t* FData;
  size_t FSize;
};

// Drops everything up to and including the first comma (a data-URL head), then decodes
// the rest as lenient Base64: characters outside the alphabet are skipped. Fails only
// for a picture over the limit. The text is used up when it lies in the request's text.
TDecodedImage DecodeImageData(std::string_view text);
