#pragma once
// Windows language identifiers from POSIX locale names ("zh_TW.UTF-8" gives 0x0404).

#include <cstdint>
#include <string_view>

namespace Ui::Gtk {

// The identifier of a locale name "language[_TERRITORY][.codeset][@modifier]"
// (a '-' may stand for the '_'); 0 for "C", "POSIX" and languages it does not know.
// A territory it does not know gives the language's default sub-language.
uint16_t LangIdFromLocaleName(std::string_view name);

// The first name of the list (most preferred first, as g_get_language_names gives
// them) that has an identifier; 0 when none has.
uint16_t LangIdFromLanguageNames(const char* const* names);

}  // namespace Ui::Gtk
