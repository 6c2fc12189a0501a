#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"

namespace {

struct TCase {
  std::string Pictures, Home;
  bool Usable;
};

// Albums are made inside the Pictures folder, so a Pictures folder that is the home
// (profile) folder, lies above it or is a root would open every file there to the page.
TEST(KnownFolders, APicturesFolderIsNeverTheHomeFolderAnAncestorOrARoot) {
  const std::vector<TCase> cases =
      Platform::PathDelimiter() == '\\'
          ? std::vector<TCase>{
                {"C:\\Users\\me\\Pictures", "C:\\Users\\me", true},
                {"D:\\Photos", "C:\\Users\\me", true},
                {"C:\\Users\\me2", "C:\\Users\\me", true},       // a neighbour, not an ancestor
                {"C:\\Users\\me", "C:\\Users\\me", false},      // a Pictures folder moved onto the profile
                {"c:\\users\\ME\\", "C:\\Users\\me", false},    // letter case and a closing separator
                {"C:\\Users\\me\\..\\me", "C:\\Users\\me", false},
                {"C:\\Users", "C:\\Users\\me", false},          // above the profile
                {"C:\\", "C:\\Users\\me", false},               // a drive root
                {"D:\\", "C:\\Users\\me", false},
                {"\\\\server\\share", "C:\\Users\\me", false},  // the root of a share
                {"C:\\", "", false},
                {"D:\\Photos", "", true},
            }
          : std::vector<TCase>{
                {"/home/me/Pictures", "/home/me", true},
                {"/data/photos", "/home/me", true},
                {"/home/me2", "/home/me", true},  // a neighbour, not an ancestor
                {"/home/me/", "/home/me", false},  // how xdg-user-dirs reports a disabled folder
                {"/home/me", "/home/me", false},
                {"/home/me/../me", "/home/me", false},
                {"/home", "/home/me", false},
                {"/", "/home/me", false},
                {"/", "", false},
                {"/data/photos", "", true},
            };
  for (const TCase& c : cases)
    EXPECT_EQ(Platform::IsUsablePicturesFolder(c.Pictures, c.Home), c.Usable) << c.Pictures << " home " << c.Home;
}

}  // namespace
