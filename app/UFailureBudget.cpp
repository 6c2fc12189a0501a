#include "app/UFailureBudget.h"

#include <vector>

bool TFailureBudget::RecordFailure(uint32_t now) {
  if (FExhausted) return false;
  // Elapsed times are taken unsigned, so a tick count that wraps still counts right.
  std::erase_if(FFailureTicks, [this, now](uint32_t tick) { return now - tick >= FWindowMs; });
  FFailureTicks.push_back(now);
  if (FFailureTicks.size() >= FLimit) FExhausted = true;
  return !FExhausted;
}
