#pragma once
// How this system's paths are spelt, for text that came from outside.

#include <string_view>

#include "common/LocalPathText.h"

namespace Platform {

TPathRules NativePathRules();

// Whether a folder read from outside text (as SplitLocalAbsolutePath gives it) names
// our own folder, decided without touching anything the text names. Windows compares,
// ignoring letter case, with the folder's text and with its short (8.3) spelling.
// Linux answers true and leaves the question to the real paths: a link to the folder
// spells it as well, and asking about a local path reaches no other machine.
bool TextSpellsFolder(std::string_view folderText, std::string_view folder);

}  // namespace Platform
