/*
 * Turns locale names into Windows language identifiers by a table lookup. LangIdFromLocaleName
 * cuts a name into language and territory, brings both to the table's letter case and packs the
 * two numbers found; LangIdFromLanguageNames tries a list of names until one gives a result. Zero
 * can stand for "no match" because each table entry has a nonzero primary number.
 */
#include "platform/linux/ui/LocaleLangId.h"

#include <array>
#include <string>
#include <vector>

namespace Ui::Gtk {
namespace {

struct TTerritory {
  std::string_view Code;
  uint16_t Sub;
};

struct TLanguage {
  std::string_view Code;  // ISO 639
  uint16_t Primary;
  // Used when the name has no territory or one that is not listed: "pt" alone takes sub-language 2
  // and gives 0x0816.
  uint16_t DefaultSub;
  std::vector<TTerritory> Territories;
};

// The primary languages of Windows with the sub-languages that matter for the choice
// of the interface language, and a few more, so that the identifier stays honest.
const std::array<TLanguage, 27> kLanguages = {{
    {"ar", 0x01, 0x01, {{"SA", 0x01}, {"IQ", 0x02}, {"EG", 0x03}, {"LY", 0x04}, {"DZ", 0x05}, {"MA", 0x06},
                        {"TN", 0x07}, {"OM", 0x08}, {"YE", 0x09}, {"SY", 0x0A}, {"JO", 0x0B}, {"LB", 0x0C},
                        {"KW", 0x0D}, {"AE", 0x0E}, {"BH", 0x0F}, {"QA", 0x10}}},
    {"zh", 0x04, 0x02, {{"TW", 0x01}, {"CN", 0x02}, {"HK", 0x03}, {"SG", 0x04}, {"MO", 0x05}}},
    {"de", 0x07, 0x01, {{"DE", 0x01}, {"CH", 0x02}, {"AT", 0x03}, {"LU", 0x04}, {"LI", 0x05}}},
    {"en", 0x09, 0x01, {{"US", 0x01}, {"GB", 0x02}, {"AU", 0x03}, {"CA", 0x04}, {"NZ", 0x05}, {"IE", 0x06},
                        {"ZA", 0x07}, {"IN", 0x10}, {"SG", 0x12}}},
    {"es", 0x0A, 0x03, {{"ES", 0x03}, {"MX", 0x02}, {"AR", 0x0B}, {"CO", 0x09}, {"CL", 0x0D}, {"PE", 0x0A},
                        {"VE", 0x08}, {"US", 0x15}}},
    {"fr", 0x0C, 0x01, {{"FR", 0x01}, {"BE", 0x02}, {"CA", 0x03}, {"CH", 0x04}, {"LU", 0x05}, {"MC", 0x06}}},
    {"ja", 0x11, 0x01, {}},
    {"ko", 0x12, 0x01, {}},
    {"pt", 0x16, 0x02, {{"BR", 0x01}, {"PT", 0x02}}},
    {"ru", 0x19, 0x01, {}},
    {"bg", 0x02, 0x01, {}},
    {"cs", 0x05, 0x01, {}},
    {"da", 0x06, 0x01, {}},
    {"el", 0x08, 0x01, {}},
    {"fi", 0x0B, 0x01, {}},
    {"he", 0x0D, 0x01, {}},
    {"hu", 0x0E, 0x01, {}},
    {"it", 0x10, 0x01, {{"IT", 0x01}, {"CH", 0x02}}},
    {"nl", 0x13, 0x01, {{"NL", 0x01}, {"BE", 0x02}}},
    {"nb", 0x14, 0x01, {}},
    {"pl", 0x15, 0x01, {}},
    {"ro", 0x18, 0x01, {}},
    {"sv", 0x1D, 0x01, {}},
    {"th", 0x1E, 0x01, {}},
    {"tr", 0x1F, 0x01, {}},
    {"uk", 0x22, 0x01, {}},
    {"vi", 0x2A, 0x01, {}},
}};

// Only ASCII letters change, so the result does not depend on the process's current locale.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

}  // namespace

uint16_t LangIdFromLocaleName(std::string_view name) {
  // The codeset and modifier go first, so "de_AT.UTF-8@euro" leaves "de_AT"; with neither present,
  // npos keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  const size_t split = name.find_first_of("_-");
  const std::string language = Lower(name.substr(0, split));
  // An empty territory matches no table row, so the default sub-language stays.
  const std::string territory = split == std::string_view::npos ? std::string() : Upper(name.substr(split + 1));
  for (const TLanguage& entry : kLanguages) {
    if (entry.Code != language) continue;
    uint16_t sub = entry.DefaultSub;
    for (const TTerritory& known : entry.Territories)
      if (known.Code == territory) sub = known.Sub;
    // The sub-language sits above the ten bits of the primary language: "pt_BR" gives (1 << 10) |
    // 0x16 = 0x0416.
    return static_cast<uint16_t>((sub << 10) | entry.Primary);
  }
  return 0;
}

uint16_t LangIdFromLanguageNames(const char* const* names) {
  // "C" gives 0 and is passed over; a null list is read as an empty one.
  for (; names != nullptr && *names != nullptr; ++names)
    if (const uint16_t id = LangIdFromLocaleName(*names); id != 0) return id;
  return 0;
}

}  // namespace Ui::Gtk
