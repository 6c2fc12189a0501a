#pragma once
// The scripts that give the page the same message API as on Windows.

namespace Platform {

// The name of the script world in which the host's message relay lives, and of the
// message handler that only that world can reach. Page scripts cannot touch either.
inline constexpr const char* kRelayWorldName = "pellokin-host";
inline constexpr const char* kRelayHandlerName = "pellokinHost";
// The DOM event through which the page's postMessage reaches the relay.
inline constexpr const char* kRelayEventName = "pellokin-host-post";

// The page's world, top-level document, at document start: `window.chrome.webview`.
extern const char* const kWebViewShimScript;
// The relay's world, top-level document, at document start: forwards each posted text
// together with the document's own URL.
extern const char* const kRelayScript;

}  // namespace Platform
