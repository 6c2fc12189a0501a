/*
 * Wipes memory through OPENSSL_cleanse, which compilers do not drop as a dead store.
 */
#include "platform/SecureZero.h"

#include <openssl/crypto.h>

namespace Platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

}  // namespace Platform
