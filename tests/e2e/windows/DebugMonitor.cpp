/*
 * A background thread copies debug messages out of the shared buffer, converts them to UTF-8 and
 * stores them with the sender's process id, under the lock that Lines() also takes.
 */
#include "tests/e2e/windows/DebugMonitor.h"

#include "platform/windows/Utf16.h"

namespace TestSupport {

namespace {
constexpr DWORD kBufferSize = 4096;
}

TDebugMonitor::TDebugMonitor() {
  FBufferReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
  FDataReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
  FMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, L"DBWIN_BUFFER");
  if (!FBufferReady || !FDataReady || !FMapping) return;
  FView = static_cast<const char*>(MapViewOfFile(FMapping, FILE_MAP_READ, 0, 0, kBufferSize));
  if (FView) FThread = std::thread([this] { Run(); });
}

TDebugMonitor::~TDebugMonitor() {
  FStop = true;
  // The thread reads FView, so it must end before the view is unmapped.
  if (FThread.joinable()) FThread.join();
  if (FView) UnmapViewOfFile(FView);
  for (HANDLE handle : {FMapping, FBufferReady, FDataReady})
    if (handle) CloseHandle(handle);
}

void TDebugMonitor::Run() {
  // Writers wait for this event, which is created unsignalled; without this first signal no text
  // would arrive.
  SetEvent(FBufferReady);
  while (!FStop) {
    if (WaitForSingleObject(FDataReady, 100) != WAIT_OBJECT_0) continue;
    DWORD processId = 0;
    memcpy(&processId, FView, sizeof processId);
    const char* text = FView + sizeof processId;
    // Bounds an unterminated text to 4096 - 4 = 4092 bytes.
    const std::string ansi(text, strnlen(text, kBufferSize - sizeof processId));
    // One UTF-16 unit per byte is room enough; two double-byte characters (4 bytes) are then
    // trimmed to 2 units.
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), static_cast<int>(wide.size()))));
    {
      std::lock_guard<std::mutex> hold(FLock);
      FLines.emplace_back(processId, Platform::WideToUtf8(wide));
    }
    // Comes after the copy, because the next writer overwrites the buffer.
    SetEvent(FBufferReady);
  }
}

std::vector<std::string> TDebugMonitor::Lines(DWORD processId) const {
  std::lock_guard<std::mutex> hold(FLock);
  std::vector<std::string> lines;
  for (const auto& [id, line] : FLines)
    if (id == processId) lines.push_back(line);
  return lines;
}

}  // namespace TestSupport
