#pragma once
// A debug-output monitor (the DBWIN protocol): collects what one process writes with
// OutputDebugString. The text arrives in the ANSI code page of that process, which the
// monitor shares when both run with the same locale.

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class TDebugMonitor {
 public:
  TDebugMonitor();
  ~TDebugMonitor();
  TDebugMonitor(const TDebugMonitor&) = delete;
  TDebugMonitor& operator=(const TDebugMonitor&) = delete;

  bool Ready() const { return FView != nullptr; }
  // The lines of one process so far, in UTF-8.
  std::vector<std::string> Lines(DWORD processId) const;

 private:
  void Run();

  HANDLE FMapping = nullptr;
  HANDLE FBufferReady = nullptr;
  HANDLE FDataReady = nullptr;
  const char* FView = nullptr;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  std::vector<std::pair<DWORD, std::string>> FLines;
  std::thread FThread;
};

}  // namespace TestSupport
