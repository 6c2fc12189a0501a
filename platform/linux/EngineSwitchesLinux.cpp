// Variables that make GTK, GIO, GStreamer, WebKit or JavaScriptCore load code or open a
// tool: every WEBKIT_* (the remote inspector, the injected bundle, the web process's
// program, the sandbox), GTK's modules and debug flags, GIO's and GStreamer's module
// folders, every JSC_* option, and the dynamic loader's variables, which the program's
// own process has already read but the web processes it starts would read anew.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/EngineSwitches.h"

namespace Platform {

namespace {

bool StartsWith(std::string_view name, std::string_view prefix) { return name.rfind(prefix, 0) == 0; }

}  // namespace

bool IsWebEngineSwitch(std::string_view name) {
  static constexpr std::string_view kPrefixes[] = {"WEBKIT_", "JSC_", "GST_PLUGIN_PATH", "GST_PLUGIN_SYSTEM_PATH",
                                                   "GST_REGISTRY"};
  static constexpr std::string_view kNames[] = {"GTK_DEBUG",   "GTK_MODULES",       "GTK3_MODULES",   "GTK_PATH",
                                                "GIO_EXTRA_MODULES", "GIO_MODULE_DIR", "LD_PRELOAD", "LD_AUDIT",
                                                "LD_LIBRARY_PATH"};
  for (std::string_view prefix : kPrefixes)
    if (StartsWith(name, prefix)) return true;
  for (std::string_view exact : kNames)
    if (name == exact) return true;
  return false;
}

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
