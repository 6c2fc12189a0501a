#pragma once
// Start-up failures that heal by themselves: right after a restart of the program the
// previous browser may still hold the user data folder, and the runtime answers
// WV_E_BUSY or WV_E_INVALID_STATE for a while. Those are tried again after 200 ms,
// then twice as long each time, up to kTotalMs of waiting in all; any other failure is
// final at once.

#include <cstdint>
#include <optional>

#include "platform/webview/WVTypes.h"

class TStartRetry {
 public:
  static constexpr uint32_t kFirstDelayMs = 200;
  static constexpr uint32_t kTotalMs = 12000;

  static bool IsTransient(TWVResult code) { return code == WV_E_BUSY || code == WV_E_INVALID_STATE; }

  // The wait before the next attempt after a failure with the code; nullopt when the
  // failure is final (and the next attempt starts a new series).
  std::optional<uint32_t> NextDelay(TWVResult code);
  // A start that succeeded: the next failure starts a new series.
  void Reset() {
    FNextDelay = kFirstDelayMs;
    FWaited = 0;
  }

 private:
  uint32_t FNextDelay = kFirstDelayMs;
  uint32_t FWaited = 0;
};
