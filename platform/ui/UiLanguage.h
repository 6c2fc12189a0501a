#pragma once
// The user's interface language as a Windows language identifier: the primary language
// in the low ten bits, the sub-language in the top six (0x0404 Chinese (Taiwan)).
// Linux derives it from the locale (LC_ALL, LC_MESSAGES, LANG, as GLib reads them).

#include <cstdint>

namespace Ui {

// 0 when the user has no interface language of their own.
uint16_t GetUserDefaultUILanguage();
// The system's interface language (Linux: English, United States).
uint16_t GetSystemDefaultUILanguage();

}  // namespace Ui
