// WebView2's switches leave the process environment, whatever their case; nothing
// else does.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/EngineSwitches.h"

namespace {

// With no buffer the call returns the length needed, terminating null included, so a set variable
// gives at least 1 and a missing one gives 0.
bool Present(const wchar_t* name) { return GetEnvironmentVariableW(name, nullptr, 0) > 0; }

TEST(EngineSwitches, EveryWebView2VariableGoesAndOthersStay) {
  const wchar_t* const removed[] = {L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                                    L"WEBVIEW2_USER_DATA_FOLDER", L"WebView2_Release_Channel_Preference"};
  // Near misses of the prefix: it stands in the middle, lacks its underscore, or is cut short.
  const wchar_t* const kept[] = {L"MY_WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"WEBVIEW2", L"WEBVIEW_X"};
  for (const wchar_t* name : removed) SetEnvironmentVariableW(name, L"--remote-debugging-port=9222");
  for (const wchar_t* name : kept) SetEnvironmentVariableW(name, L"1");

  Platform::RemoveWebEngineSwitches();

  for (const wchar_t* name : removed) EXPECT_FALSE(Present(name));
  for (const wchar_t* name : kept) {
    EXPECT_TRUE(Present(name));
    // Taken away again, so that tests run later in this process do not inherit it.
    SetEnvironmentVariableW(name, nullptr);
  }
}

}  // namespace
