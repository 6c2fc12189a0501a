/*
 * Sends one line of UTF-8 text to the Windows debug output as UTF-16.
 */
#include <windows.h>

#include <string_view>

#include "platform/windows/Utf16.h"

namespace Platform {

void WriteDebugChannel(std::string_view utf8Line) {
  const std::wstring wide = Utf8ToWide(utf8Line);
  OutputDebugStringW(wide.c_str());
}

}  // namespace Platform
