#pragma once
// Waiting in the web view tests: this thread's messages are handled, for every window
// (the runtime's own included), until the condition holds or the generous budget is
// spent.

#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

inline bool PumpThreadUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace TestSupport
