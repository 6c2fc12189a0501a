#pragma once

#include <windows.h>

#include <string>

namespace Platform {

// The system's own text for a Win32 error code, without the trailing line break.
std::string SystemErrorMessage(DWORD error);

}  // namespace Platform
