#pragma once
// UTF-8 <-> UTF-16 at the Windows API boundary.

#include <string>
#include <string_view>

namespace Platform {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace Platform
