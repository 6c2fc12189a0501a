#pragma once
// The virtual origin on which the host serves the front end: one fixed host under
// the reserved top-level domain ".invalid", so it can never name a real server.
// Windows intercepts https requests in WebView2; WebKitGTK cannot intercept https,
// so Linux serves the same host under a custom scheme that the web view registers.

#include <string_view>

namespace Platform {

inline constexpr std::string_view kVirtualOriginHost = "app.pellokin.invalid";

#if defined(_WIN32)
inline constexpr std::string_view kVirtualOriginScheme = "https";
inline constexpr std::string_view kVirtualOrigin = "https://app.pellokin.invalid/";
#else
inline constexpr std::string_view kVirtualOriginScheme = "pellokin-app";
inline constexpr std::string_view kVirtualOrigin = "pellokin-app://app.pellokin.invalid/";
#endif

static_assert(kVirtualOrigin.size() == kVirtualOriginScheme.size() + 3 + kVirtualOriginHost.size() + 1);

}  // namespace Platform
