/*
 * Turns a Win32 error code into UTF-8 text, or "System error 5" style text when Windows has no
 * message.
 */
#include "platform/windows/SystemMessage.h"

#include "platform/windows/Utf16.h"

namespace Platform {

std::string SystemErrorMessage(DWORD error) {
  wchar_t* text = nullptr;
  // Windows allocates the buffer, hence the pointer's address as argument and LocalFree below.
  // Inserts such as %1 stay as text because no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 && text ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) return "System error " + std::to_string(error);
  return WideToUtf8(message);
}

}  // namespace Platform
