#pragma once
// Waiting in tests of the window layer: the application's pending messages are
// handled until a condition holds or the time is up. The budget is generous, as a
// loaded machine is slow at every step; only a failure spends it.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/Forms.h"

namespace TestSupport {

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Ui::Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Handles pending messages for a while, whatever happens.
inline void PumpFor(int milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace TestSupport
