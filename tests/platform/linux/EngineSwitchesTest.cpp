// WebKitGTK's inspector switches leave the environment; nothing else does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/EngineSwitches.h"

namespace {

TEST(EngineSwitches, EveryInspectorVariableGoesAndOthersStay) {
  const char* const removed[] = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER",
                                 "WEBKIT_INSPECTOR_ANYTHING_NEW", "WEBKIT_INSPECTOR"};
  const char* const kept[] = {"WEBKIT_DISABLE_COMPOSITING_MODE", "MY_WEBKIT_INSPECTOR_SERVER", "webkit_inspector_server",
                              "WEBKIT_INSPECTO"};
  for (const char* name : removed) setenv(name, "127.0.0.1:9345", 1);
  for (const char* name : kept) setenv(name, "1", 1);

  Platform::RemoveWebEngineSwitches();

  for (const char* name : removed) EXPECT_EQ(getenv(name), nullptr) << name;
  for (const char* name : kept) {
    EXPECT_STREQ(getenv(name), "1") << name;
    unsetenv(name);
  }
}

}  // namespace
