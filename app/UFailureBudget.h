#pragma once
// How often the browser may fail before the host stops recovering it: a failure is
// recovered unless it makes `limit` failures within `windowMs`.

#include <cstddef>
#include <cstdint>
#include <vector>

class TFailureBudget {
 public:
  // Process exits: three within a minute.
  static constexpr size_t kFailureLimit = 3;
  static constexpr uint32_t kFailureWindowMs = 60000;

  explicit TFailureBudget(size_t limit = kFailureLimit, uint32_t windowMs = kFailureWindowMs)
      : FLimit(limit), FWindowMs(windowMs) {}

  // Counts a failure at the tick count `now` (milliseconds, wrapping at 32 bits).
  // True while recovery may go on; false once the limit is reached, and from then on
  // until Reopen.
  bool RecordFailure(uint32_t now);
  bool Exhausted() const { return FExhausted; }
  // Recovery may go on once more; the failures seen so far keep counting.
  void Reopen() { FExhausted = false; }

 private:
  size_t FLimit;
  uint32_t FWindowMs;
  std::vector<uint32_t> FFailureTicks;
  bool FExhausted = false;
};
