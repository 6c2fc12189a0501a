/*
 * Clears memory with a call that the compiler may not optimise away.
 */
#include "platform/SecureZero.h"

#include <windows.h>

namespace Platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr && size > 0) SecureZeroMemory(data, size);
}

}  // namespace Platform
