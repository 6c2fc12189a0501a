// Any text as the URL of a page or a message's source: the origin check accepts it
// exactly when a plain reading of the URL finds the virtual origin's scheme and host,
// letter case aside, followed by a path. A URL on another host that merely begins with
// the same letters (a longer host, user information, a port) is never accepted.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/UWebMessageText.h"
#include "common/TextUtil.h"
#include "platform/VirtualOrigin.h"

namespace {

// scheme "://" authority "/" ...: the scheme and the authority, lowered, or nothing.
bool ReadsAsVirtualOrigin(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  const size_t hostStart = colon + 3;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos || url[hostEnd] != '/') return false;
  return LowerAscii(url.substr(0, colon)) == Platform::kVirtualOriginScheme &&
         LowerAscii(url.substr(hostStart, hostEnd - hostStart)) == Platform::kVirtualOriginHost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  if (IsOnVirtualOrigin(url) != ReadsAsVirtualOrigin(url)) std::abort();
  return 0;
}
