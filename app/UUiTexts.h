#pragma once
// The host's own interface texts in eleven languages, and the choice of language.

#include <cstdint>
#include <string>
#include <string_view>

// The interface language code of the current user: one of "en", "zh-CN", "zh-TW",
// "ja", "ru", "fr", "de", "es", "pt", "ko", "ar".
std::string DetectUiLanguage();

// The interface language code for a Windows language identifier (primary language in
// the low ten bits, sub-language in the top six).
std::string UiLanguageFromLangId(uint16_t langId);

// The text of a key in a language. A key outside the table comes back unchanged; a
// language outside the eleven (letter case aside) gets the English text.
std::string TranslateUiText(std::string_view language, std::string_view key);

// True for the language codes written right to left ("ar", letter case aside).
bool IsRightToLeftUiLanguage(std::string_view language);
