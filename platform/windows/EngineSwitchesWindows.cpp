// WebView2's switches: every WEBVIEW2_* variable (names are case-insensitive on
// Windows). They are removed from the process's environment block, which the
// runtime's loader reads and its browser processes inherit.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/EngineSwitches.h"
#include "platform/windows/Utf16.h"

namespace Platform {

namespace {
constexpr std::string_view kPrefix = "WEBVIEW2_";
}

bool IsWebEngineSwitch(std::string_view name) {
  if (name.size() < kPrefix.size()) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != kPrefix[i]) return false;
  }
  return true;
}

void RemoveWebEngineSwitches() {
  std::vector<std::wstring> names;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
      // Entries such as "=C:=C:\\" (the drive's current folder) begin with '='.
      const std::wstring text(entry);
      const size_t equals = text.find(L'=', 1);
      const std::wstring name = text.substr(0, equals);
      if (IsWebEngineSwitch(WideToUtf8(name))) names.push_back(name);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const std::wstring& name : names) SetEnvironmentVariableW(name.c_str(), nullptr);
}

}  // namespace Platform
