/*
 * Selects POSIX path rules and accepts any text as a folder's spelling.
 */
#include "platform/PathSpelling.h"

namespace Platform {

TPathRules NativePathRules() { return TPathRules::Posix; }

bool TextSpellsFolder(std::string_view, std::string_view) { return true; }

}  // namespace Platform
