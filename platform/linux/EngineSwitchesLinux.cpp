// WebKitGTK's inspector switches: every WEBKIT_INSPECTOR* variable.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/EngineSwitches.h"

namespace Platform {

bool IsWebEngineSwitch(std::string_view name) { return name.rfind("WEBKIT_INSPECTOR", 0) == 0; }

void RemoveWebEngineSwitches() {
  // The names first: unsetenv changes the array being walked.
  std::vector<std::string> names;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (IsWebEngineSwitch(name)) names.emplace_back(name);
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

}  // namespace Platform
