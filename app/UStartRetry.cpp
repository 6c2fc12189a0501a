/*
 * Turns each transient start failure into a doubling wait until the total is used up, then starts
 * over.
 */
#include "app/UStartRetry.h"

#include <algorithm>

std::optional<uint32_t> TStartRetry::NextDelay(TWVResult code) {
  if (!IsTransient(code) || FWaited >= kTotalMs) {
    Reset();
    return std::nullopt;
  }
  // The waits run 200, 400, 800, 1600 and 3200, then 5800 instead of 6400, which makes exactly
  // 12000.
  const uint32_t delay = std::min(FNextDelay, kTotalMs - FWaited);
  FWaited += delay;
  FNextDelay *= 2;
  return delay;
}
