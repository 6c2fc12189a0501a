#include "app/ULoadingText.h"

std::string BuildLoadingText(std::string_view loadingText, std::string_view waitText, int32_t dotIndex,
                             uint32_t startTick, uint32_t nowTick) {
  std::string text(loadingText);
  // The index only grows from 0, but a negative one must not give a negative count.
  const int32_t dots = ((dotIndex % 4) + 4) % 4;
  text.append(static_cast<size_t>(dots), '.');
  text += "\r\n";
  text += waitText;
  if (startTick != 0) {
    const uint32_t elapsed = nowTick - startTick;  // modulo 2^32: right across a wrap
    if (elapsed >= 8000) text += " (" + std::to_string(elapsed / 1000) + "s)";
  }
  return text;
}
