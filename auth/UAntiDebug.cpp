#include "auth/UAntiDebug.h"

#include "platform/DebuggerCheck.h"
#include "platform/SecureZero.h"

namespace {
int GForcedUnsafe = 0;  // live TForceUnsafeEnvironment instances
}  // namespace

bool IsEnvironmentSafe() {
  if (GForcedUnsafe > 0) return false;
  return !Platform::IsDebuggerAttached();
}

TForceUnsafeEnvironment::TForceUnsafeEnvironment() { ++GForcedUnsafe; }
TForceUnsafeEnvironment::~TForceUnsafeEnvironment() { --GForcedUnsafe; }

void WipeString(std::string& text) {
  // Everything the storage can hold, so that bytes left behind by an earlier, longer
  // value are cleared too.
  text.resize(text.capacity());
  Platform::SecureZero(text.data(), text.size());
  std::string().swap(text);
}

void WipeBytes(std::vector<uint8_t>& bytes) {
  bytes.resize(bytes.capacity());
  Platform::SecureZero(bytes.data(), bytes.size());
  std::vector<uint8_t>().swap(bytes);
}
