// The hidden page's timers (WebKitHiddenPage.h).
#include "platform/linux/webview/WebKitHiddenPage.h"

#include <cstring>
#include <string>

#include "platform/DebugOutput.h"

namespace Platform {

namespace {

// The engine's features that slow a hidden page's timers down: the one-second
// alignment, and its growth the longer the page stays hidden.
constexpr const char* kHiddenPageThrottling[] = {"HiddenPageDOMTimerThrottling",
                                                 "HiddenPageDOMTimerThrottlingAutoIncreases"};

}  // namespace

bool KeepTimersWhenHidden(WebKitSettings* settings) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
  WebKitFeatureList* features = webkit_settings_get_all_features();
  bool found = false;
  for (gsize i = 0, count = webkit_feature_list_get_length(features); i < count; ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const char* identifier = webkit_feature_get_identifier(feature);
    for (const char* name : kHiddenPageThrottling) {
      if (identifier == nullptr || std::strcmp(identifier, name) != 0) continue;
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
      if (std::strcmp(name, kHiddenPageThrottling[0]) == 0) found = true;
    }
  }
  webkit_feature_list_unref(features);
#else
  (void)settings;
  const bool found = false;
#endif
  if (!found)
    OutputDebugLine(std::string("[WEBVIEW] 引擎没有 ") + kHiddenPageThrottling[0] + "：托盘中页面的定时器会被放慢。");
  return found;
}

}  // namespace Platform
