#pragma once
// RAII for Win32 handles.

#include <windows.h>

#include <utility>

namespace Platform {

class TWinHandle {
 public:
  TWinHandle() = default;
  explicit TWinHandle(HANDLE handle) : FHandle(handle) {}
  ~TWinHandle() { Close(); }
  TWinHandle(const TWinHandle&) = delete;
  TWinHandle& operator=(const TWinHandle&) = delete;
  TWinHandle(TWinHandle&& other) noexcept : FHandle(std::exchange(other.FHandle, INVALID_HANDLE_VALUE)) {}
  TWinHandle& operator=(TWinHandle&& other) noexcept {
    if (this != &other) {
      Close();
      FHandle = std::exchange(other.FHandle, INVALID_HANDLE_VALUE);
    }
    return *this;
  }

  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE; }
  // Closes now and reports whether the close itself succeeded.
  bool Close() {
    if (!Valid()) return true;
    return CloseHandle(std::exchange(FHandle, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};

// Frees memory that Windows allocated with LocalAlloc (security descriptors, SID texts),
// as the deleter of a std::unique_ptr.
struct TLocalFree {
  void operator()(void* memory) const { LocalFree(memory); }
};

}  // namespace Platform
