#pragma once
// A string that COM handed out in CoTaskMemAlloc'd memory, freed with CoTaskMemFree
// when the holder goes.

#include <objbase.h>

#include <string>
#include <utility>

#include "platform/windows/Utf16.h"

namespace Platform {

class TCoTaskString {
 public:
  TCoTaskString() = default;
  ~TCoTaskString() { CoTaskMemFree(FText); }
  TCoTaskString(const TCoTaskString&) = delete;
  TCoTaskString& operator=(const TCoTaskString&) = delete;

  // For the out parameter of a call; frees what was held before.
  LPWSTR* Put() {
    CoTaskMemFree(std::exchange(FText, nullptr));
    return &FText;
  }
  LPCWSTR Get() const { return FText; }
  bool Empty() const { return FText == nullptr || *FText == L'\0'; }
  std::string Utf8() const { return FText ? WideToUtf8(FText) : std::string(); }

 private:
  LPWSTR FText = nullptr;
};

}  // namespace Platform
