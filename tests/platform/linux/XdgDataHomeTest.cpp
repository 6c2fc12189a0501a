// The user's data folder follows XDG_DATA_HOME only when it is an absolute path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/KnownFolders.h"

namespace {

// Saves an environment variable and restores it on destruction, so that the test can set and unset
// XDG_DATA_HOME without affecting later tests in the process. The test keeps one such object for
// its whole length, while it walks through values and asks for the folder after each.
class TEnvironmentValue {
 public:
  explicit TEnvironmentValue(const char* name) : FName(name) {
    if (const char* value = std::getenv(name)) FOld = value;
  }
  ~TEnvironmentValue() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }
  TEnvironmentValue(const TEnvironmentValue&) = delete;
  TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

 private:
  const char* FName;
  // Empty means the variable was not set, which differs from set to "": the destructor unsets it
  // in the first case only.
  std::optional<std::string> FOld;
};

TEST(XdgDataHome, OnlyAnAbsoluteValueIsUsed) {
  TEnvironmentValue keepData("XDG_DATA_HOME");
  const std::string fallback = Platform::GetHomeFolder() + "/.local/share";
  // The "~" is expanded by a shell, not by setenv, so "~/.local/share" counts as relative here.
  const std::pair<const char*, std::string> cases[] = {
      {"/srv/data", "/srv/data"},
      {"relative/data", fallback},
      {"~/.local/share", fallback},
      {"./data", fallback},
      {"", fallback},
  };
  for (const auto& [value, expected] : cases) {
    ::setenv("XDG_DATA_HOME", value, 1);
    EXPECT_EQ(Platform::GetKnownFolder(Platform::TKnownFolder::LocalAppData), expected) << value;
  }
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Platform::GetKnownFolder(Platform::TKnownFolder::LocalAppData), fallback);
}

}  // namespace
