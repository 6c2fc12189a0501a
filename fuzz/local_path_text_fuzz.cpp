// Any text as a path from the page, with both systems' rules: an accepted path splits
// into a folder and a plain name that splits again into the same parts, and a name is
// never a step, a device or empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/LocalPathText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const TPathRules rules : {TPathRules::Posix, TPathRules::Windows}) {
    const auto parts = SplitLocalAbsolutePath(text, rules);
    if (!parts) continue;
    const bool windows = rules == TPathRules::Windows;
    if (parts->Name.empty() || parts->Name == "." || parts->Name == ".." ||
        parts->Name.find_first_of(windows ? "\\/:" : "/") != std::string::npos)
      std::abort();
    if (windows && IsWindowsDeviceName(parts->Name)) std::abort();
    // The normalised form is accepted again and splits the same way.
    const std::string joined =
        parts->Folder + (parts->Folder.back() == (windows ? '\\' : '/') ? "" : (windows ? "\\" : "/")) + parts->Name;
    const auto again = SplitLocalAbsolutePath(joined, rules);
    if (!again || again->Folder != parts->Folder || again->Name != parts->Name) std::abort();
  }
  return 0;
}
