// The XDG Pictures folder as xdg-user-dirs writes it, in a home folder of the test's
// own: HOME and XDG_CONFIG_HOME are set before GLib first reads them (it keeps them).
#include <gtest/gtest.h>
#include <glib.h>

#include <cstdlib>
#include <string>

#include "bridge/UJson.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "providers/UImageSaveProvider.h"
#include "tests/support/TestSupport.h"

namespace {

std::string gHome;

// Writes the user-dirs.dirs line for Pictures and makes GLib read it again.
void SetPicturesLine(const std::string& value) {
  TestSupport::WriteText(Platform::JoinPath(gHome, ".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + value + "\"\n");
  g_reload_user_special_dirs_cache();
}

TEST(DisabledPicturesFolder, HomeOrAboveCountsAsUnknownAndHomePicturesIsUsed) {
  ASSERT_EQ(std::string(g_get_home_dir()), gHome);
  for (const char* line : {"$HOME/", "$HOME", "/"}) {
    SetPicturesLine(line);
    EXPECT_EQ(Platform::GetKnownFolder(Platform::TKnownFolder::Pictures), gHome + "/Pictures") << line;
  }
  SetPicturesLine("$HOME/Bilder");
  EXPECT_EQ(Platform::GetKnownFolder(Platform::TKnownFolder::Pictures), gHome + "/Bilder");
}

TEST(DisabledPicturesFolder, AnAlbumCannotReachTheHomeFoldersOwnFiles) {
  SetPicturesLine("$HOME/");
  // Picture names (no other name is saved), in the home folder's own places.
  for (const auto& [album, name] : {std::pair{".ssh", "authorized_keys.png"}, std::pair{".config/autostart", "evil.png"}}) {
    TJsonDocument reply;
    ASSERT_TRUE(ParseJson(SaveScreenshot("c3NoLWVkMjU1MTkgQUFBQQ==", name, album, "r"), reply));
    EXPECT_EQ(GetJsonString(reply, "filePath", ""), gHome + "/Pictures/" + album + "/" + name);
    EXPECT_FALSE(Platform::FileExists(gHome + "/" + album + "/" + name)) << album;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  TestSupport::TTempFolder home;
  gHome = home.Path();
  setenv("HOME", gHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gHome + "/.config").c_str(), 1);
  Platform::CreateDirectories(gHome + "/.config");
  return RUN_ALL_TESTS();
}
