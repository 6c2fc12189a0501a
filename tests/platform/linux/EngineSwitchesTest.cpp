// The variables that load code or open a tool leave the environment; nothing else does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/EngineSwitches.h"

namespace {

// Sets two lists of variables, calls RemoveWebEngineSwitches once, and checks that the first list
// is gone and the second still has its values.
TEST(EngineSwitches, EveryCodeOrToolVariableGoesAndOthersStay) {
  const char* const removed[] = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER", "WEBKIT_INSPECTOR",
                                 "WEBKIT_INJECTED_BUNDLE_PATH", "WEBKIT_EXEC_PATH", "WEBKIT_DISABLE_COMPOSITING_MODE",
                                 "WEBKIT_ANYTHING_NEW", "GTK_DEBUG", "GTK_MODULES", "GTK3_MODULES", "GTK_PATH",
                                 "GIO_EXTRA_MODULES", "GIO_MODULE_DIR", "GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0",
                                 "GST_PLUGIN_SYSTEM_PATH", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_REGISTRY",
                                 "GST_REGISTRY_1_0", "GST_REGISTRY_UPDATE", "JSC_useJIT", "JSC_OPTIONS",
                                 "LD_PRELOAD", "LD_AUDIT", "LD_LIBRARY_PATH"};
  // Near misses of the removed names: a prefix that is not at the start, lower case, WEBKIT
  // without its underscore, or a longer name such as GTK_DEBUGGER beside GTK_DEBUG.
  const char* const kept[] = {"MY_WEBKIT_INSPECTOR_SERVER", "webkit_inspector_server", "WEBKIT", "GTK_THEME",
                              "GTK_DEBUGGER", "GTK_MODULES_X", "GST_DEBUG", "GIO_USE_VFS", "LD_BIND_NOW",
                              "LD_PRELOADED", "JSC", "XJSC_useJIT", "GDK_BACKEND"};
  for (const char* name : removed) setenv(name, "/tmp/x", 1);
  for (const char* name : kept) setenv(name, "1", 1);

  Platform::RemoveWebEngineSwitches();

  for (const char* name : removed) EXPECT_EQ(getenv(name), nullptr) << name;
  for (const char* name : kept) {
    // EXPECT_STREQ accepts a null pointer, so a variable removed by mistake is reported as a
    // failure and does not crash the test.
    EXPECT_STREQ(getenv(name), "1") << name;
    // The environment is shared by the whole process, so the names are cleared for whatever runs
    // next.
    unsetenv(name);
  }
}

}  // namespace
