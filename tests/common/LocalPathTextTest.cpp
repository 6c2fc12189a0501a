// Paths from outside judged by their text alone, with both systems' rules (the rules
// are plain text work, so Windows' are checked here on every platform too).
#include <gtest/gtest.h>

#include "common/LocalPathText.h"

namespace {

// One path with the split expected of it. When Folder is nullptr, Name is not looked at.
struct TCase {
  const char* Path;
  const char* Folder;  // nullptr: refused
  const char* Name;
};

// Shared by both rule sets; the caller picks the rules, and the path is streamed into each message
// to tell the cases apart.
void Check(const TCase& c, TPathRules rules) {
  const auto parts = SplitLocalAbsolutePath(c.Path, rules);
  if (c.Folder == nullptr) {
    // The streamed part is evaluated only if the expectation fails, that is when parts holds a
    // value, so reading through it is valid there.
    EXPECT_FALSE(parts.has_value()) << c.Path << " -> " << parts->Folder << " | " << parts->Name;
    // Without this return the comparisons below would use a refused result and null expectations.
    return;
  }
  // A failed ASSERT leaves Check only, not the calling test, so the loop goes on to the next path.
  ASSERT_TRUE(parts.has_value()) << c.Path;
  EXPECT_EQ(parts->Folder, c.Folder) << c.Path;
  EXPECT_EQ(parts->Name, c.Name) << c.Path;
}

// Accepted paths come back with single backslashes and their dot steps resolved, while the letter
// case stays as given. In C:\a\.\b\..\c\A.jpg the "." is dropped and ".." takes b away, which
// leaves the folder C:\a\c. A file directly on the drive keeps the root's backslash, as in C:\,
// because C: alone would mean the drive's current folder. Device names are refused as folders too,
// not just as the last step.
TEST(LocalPathText, WindowsAcceptsOnlyPathsOnADriveLetter) {
  const TCase cases[] = {
      {R"(C:\Users\me\alarm_photos\A_D_1.jpg)", R"(C:\Users\me\alarm_photos)", "A_D_1.jpg"},
      {"c:/Users/me/alarm_photos/A_D_1.jpg", R"(c:\Users\me\alarm_photos)", "A_D_1.jpg"},
      {R"(C:\a\\b\A.jpg)", R"(C:\a\b)", "A.jpg"},
      {R"(C:\a\.\b\..\c\A.jpg)", R"(C:\a\c)", "A.jpg"},
      {R"(C:\A.jpg)", R"(C:\)", "A.jpg"},
      {R"(C:\a\ALARM_~1\A_DEVI~1.JPG)", R"(C:\a\ALARM_~1)", "A_DEVI~1.JPG"},
      // Another machine, in every spelling Windows knows.
      {R"(\\127.0.0.1\share\x.jpg)", nullptr, nullptr},
      {"//host/share/x.jpg", nullptr, nullptr},
      {R"(\/host\share\x.jpg)", nullptr, nullptr},
      {R"(/\host\share\x.jpg)", nullptr, nullptr},
      {R"(\\?\UNC\host\share\x.jpg)", nullptr, nullptr},
      {R"(\\.\UNC\host\share\x.jpg)", nullptr, nullptr},
      {R"(\??\UNC\host\share\x.jpg)", nullptr, nullptr},
      // Device and raw forms.
      {R"(\\?\C:\a\x.jpg)", nullptr, nullptr},
      {R"(\\.\C:\a\x.jpg)", nullptr, nullptr},
      {R"(\\.\PhysicalDrive0)", nullptr, nullptr},
      {R"(\\?\GLOBALROOT\Device\Mup\host\x.jpg)", nullptr, nullptr},
      {R"(C:\a\CON)", nullptr, nullptr},
      {R"(C:\a\nul.jpg)", nullptr, nullptr},
      {R"(C:\a\Com1.JPG)", nullptr, nullptr},
      {R"(C:\a\LPT9 .png)", nullptr, nullptr},
      {R"(C:\a\conout$.jpg)", nullptr, nullptr},
      {R"(C:\aux\x.jpg)", nullptr, nullptr},
      {R"(C:\a\x.jpg:stream)", nullptr, nullptr},
      {R"(C:\a\x.jpg::$DATA)", nullptr, nullptr},
      {R"(C:\a\x?.jpg)", nullptr, nullptr},
      // Relative to the current drive or to a drive's current folder, or not absolute.
      {R"(\a\x.jpg)", nullptr, nullptr},
      {"/a/x.jpg", nullptr, nullptr},
      {"C:x.jpg", nullptr, nullptr},
      {R"(C:a\x.jpg)", nullptr, nullptr},
      {"x.jpg", nullptr, nullptr},
      {R"(..\x.jpg)", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"C:", nullptr, nullptr},
      {R"(C:\)", nullptr, nullptr},
      {R"(1:\a\x.jpg)", nullptr, nullptr},
      // Steps that Windows would rewrite, a folder, and a climb above the root.
      {R"(C:\a\x.jpg.)", nullptr, nullptr},
      {R"(C:\a\x.jpg )", nullptr, nullptr},
      {R"(C:\alarm_photos.\x.jpg)", nullptr, nullptr},
      {R"(C:\a\)", nullptr, nullptr},
      {R"(C:\a\x.jpg\..)", R"(C:\)", "a"},  // the folder a, by text
      {R"(C:\..\..\x.jpg)", nullptr, nullptr},
      {"C:\\a\\x\x01.jpg", nullptr, nullptr},
  };
  for (const TCase& c : cases) Check(c, TPathRules::Windows);
}

// Repeated slashes collapse here as well, but "." and ".." are refused instead of resolved: on
// POSIX a step may be a symbolic link, so removing "b/.." from the text could name a different
// file. A trailing slash, a bare root and a control character are also refused.
TEST(LocalPathText, PosixAcceptsAbsolutePathsWithoutDotSteps) {
  const TCase cases[] = {
      {"/home/me/alarm_photos/A_D_1.jpg", "/home/me/alarm_photos", "A_D_1.jpg"},
      {"//home//me/A.jpg", "/home/me", "A.jpg"},
      {"/A.jpg", "/", "A.jpg"},
      {R"(/home/me/a\b.jpg)", "/home/me", R"(a\b.jpg)"},  // "\" is a name's character here
      {"/home/me/CON.jpg", "/home/me", "CON.jpg"},
      {"/home/me/../x.jpg", nullptr, nullptr},
      {"/home/./me/x.jpg", nullptr, nullptr},
      {"/home/me/x.jpg/", nullptr, nullptr},
      {"home/me/x.jpg", nullptr, nullptr},
      {R"(C:\a\x.jpg)", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"/", nullptr, nullptr},
      {"/a/x\n.jpg", nullptr, nullptr},
  };
  for (const TCase& c : cases) Check(c, TPathRules::Posix);
}

// What counts is the part before the first dot, without trailing spaces and in either letter case:
// "AUX.tar.gz" gives AUX and "nul .jpg" gives nul.
TEST(LocalPathText, DeviceNames) {
  for (const char* name : {"CON", "con", "Prn.txt", "AUX.tar.gz", "NUL", "nul .jpg", "COM0", "COM9.png", "lpt1",
                           "CONIN$", "conout$.x"})
    EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
  // COM and LPT need exactly one digit after them, so "COM10", "COMx" and "LPT" are ordinary
  // names. ".CON" has nothing before its first dot.
  for (const char* name : {"CONSOLE", "COM10", "COMx", "LPT", "xCON", "A_CON_1.jpg", "NULL.jpg", "", ".CON"})
    EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
}

}  // namespace
