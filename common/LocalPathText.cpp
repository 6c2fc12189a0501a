/*
 * Splits an absolute path into its folder and last step, with the rule set passed in rather than
 * taken from the platform. SplitLocalAbsolutePath takes off the root, screens the rest for refused
 * characters, has Steps cut and resolve it, and joins the folder again with one kind of separator.
 * A refusal gives std::nullopt, without a reason.
 */
#include "common/LocalPathText.h"

#include <vector>

#include "common/TextUtil.h"

namespace {

bool IsSeparator(char c, TPathRules rules) { return c == '/' || (rules == TPathRules::Windows && c == '\\'); }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasRefusedCharacter(std::string_view path, TPathRules rules) {
  for (const char c : path) {
    // Without the cast, bytes of 128 and above would be negative where char is signed and would be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 32) return true;
    if (rules == TPathRules::Windows && std::string_view("<>\"|?*:").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// The steps after the root, with "." and ".." resolved (Windows) or refused (Posix).
std::optional<std::vector<std::string_view>> Steps(std::string_view rest, TPathRules rules) {
  std::vector<std::string_view> steps;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end], rules)) ++end;
    const std::string_view step = rest.substr(0, end);
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    if (step.empty()) continue;  // repeated separators count as one
    if (step == "." || step == "..") {
      if (rules == TPathRules::Posix) return std::nullopt;
      if (step == "..") {
        if (steps.empty()) return std::nullopt;  // above the root
        // In "a\..\b" this takes "a" off again, and only "b" remains.
        steps.pop_back();
      }
      continue;
    }
    // Has to follow the "." and ".." case, since both would fail the test for a trailing dot.
    if (rules == TPathRules::Windows && (step.back() == '.' || step.back() == ' ' || IsWindowsDeviceName(step)))
      return std::nullopt;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

bool IsWindowsDeviceName(std::string_view step) {
  // Cuts at the first dot, so "NUL.tar.gz" is judged as "NUL"; without a dot, substr takes the
  // whole step.
  std::string_view stem = step.substr(0, step.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string lower = LowerAscii(stem);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (lower == device) return true;
  return lower.size() == 4 && (lower.compare(0, 3, "com") == 0 || lower.compare(0, 3, "lpt") == 0) &&
         lower[3] >= '0' && lower[3] <= '9';
}

std::optional<TLocalPathParts> SplitLocalAbsolutePath(std::string_view path, TPathRules rules) {
  std::string root;
  std::string_view rest;
  if (rules == TPathRules::Windows) {
    // Only "X:" followed by a separator; everything else that Windows takes as absolute
    // ("\\host", "\\?\", "\\.\", "\x") or as relative ("C:x", "x") is refused.
    if (path.size() < 3 || !IsAsciiLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2], rules)) return std::nullopt;
    root = std::string(path.substr(0, 2));
    rest = path.substr(3);
  } else {
    if (path.empty() || path.front() != '/') return std::nullopt;
    rest = path.substr(1);
  }
  // A path ending in a separator names no file, which also refuses the bare root. path.back() is
  // valid because both branches have turned away an empty path.
  if (HasRefusedCharacter(rest, rules) || IsSeparator(path.back(), rules)) return std::nullopt;
  const auto steps = Steps(rest, rules);
  if (!steps || steps->empty()) return std::nullopt;

  const char separator = rules == TPathRules::Windows ? '\\' : '/';
  TLocalPathParts parts;
  parts.Folder = root;
  for (size_t i = 0; i + 1 < steps->size(); ++i) parts.Folder.append(1, separator).append((*steps)[i]);
  // "/x" gives the folder "/" and "C:\x" gives "C:\", while "C:\a\x" gives "C:\a".
  if (parts.Folder.empty() || steps->size() == 1) parts.Folder.push_back(separator);  // the root itself
  parts.Name = std::string(steps->back());
  return parts;
}
