#pragma once
// Reading a path that came from outside (the page) by its text alone, before anything
// it names is touched. On Windows merely asking about a path can reach another machine
// (a UNC name opens an SMB session with the user's credentials) or a device, so such a
// path must be refused on sight, not after a look at the file system.

#include <optional>
#include <string>
#include <string_view>

// Whose path rules the text follows.
enum class TPathRules { Posix, Windows };

struct TLocalPathParts {
  std::string Folder;  // normalised: one separator of the system between steps, no trailing one
  std::string Name;    // the last step, never empty, "." or ".."
};

// The folder and name of a plainly local, absolute path to a file, or nothing.
// Windows: only "X:\..." (either separator) on a drive letter; refused are UNC names
// ("\\host\..", "//host/.."), "\\?\" and "\\.\" forms (so "\\?\UNC\.." too), paths
// rooted on the current drive ("\x") or relative to a drive's current folder ("C:x"),
// a ":" after the drive (streams, devices), characters the system refuses, steps that
// end in "." or " " (the system would strip them) and names of DOS devices (CON,
// NUL.jpg, COM1 ...) anywhere. "." and ".." steps are resolved as the system resolves
// them, by text. Posix: a path beginning with "/" and without "." or ".." steps (a
// ".." after a link does not lead where its text says).
std::optional<TLocalPathParts> SplitLocalAbsolutePath(std::string_view path, TPathRules rules);

// CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, in any letter case, also with an
// extension or trailing spaces before it ("nul .txt"): names that Windows takes as devices.
bool IsWindowsDeviceName(std::string_view step);
