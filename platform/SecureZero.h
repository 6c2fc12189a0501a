#pragma once
// Overwrites memory with zeros in a way the compiler cannot drop as a dead store:
// for keys, pass phrases and everything derived from them.

#include <cstddef>

namespace Platform {

void SecureZero(void* data, std::size_t size);

// The whole contents of a contiguous container (std::vector, std::string, std::array).
template <typename TContainer>
void SecureZeroContents(TContainer& container) {
  if (!container.empty()) SecureZero(container.data(), container.size() * sizeof(*container.data()));
}

}  // namespace Platform
