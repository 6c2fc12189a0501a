// Any text as a URL through the key rule and the lookup of a loaded bundle: the
// key is always a valid map key, and an answer always carries a content type.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bundle/BundlePath.h"
#include "bundle/UWebAppBundle.h"
#include "platform/VirtualOrigin.h"
#include "tests/bundle/BundleTestSupport.h"

namespace {

struct TFuzzBundle {
  BundleTesting::TTestResource Resource = BundleTesting::TTestResource::FromMembers({
      {"index.html", "<html></html>"},
      {"app.js", "x"},
      {"assets/img/logo.png", "png", false},
      {"a%20b.js", "y"},
      {"/x.js", "z"},
  });
  TWebAppBundle Bundle{[](const std::string&) {}, Resource.Source()};
  TFuzzBundle() { Bundle.LoadFromResource(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzBundle fuzz;
  if (size == 0) return 0;
  // The first byte chooses whether the rest comes under the virtual origin.
  std::string url(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) url = std::string(Platform::kVirtualOrigin) + url;

  const std::string key = NormalizeBundlePath(url);
  if (key.empty() || key.find_first_of("?#\\") != std::string::npos) std::abort();
  for (char c : key)
    if (c >= 'A' && c <= 'Z') std::abort();

  std::span<const uint8_t> content;
  std::string_view type;
  // The bundle has "index.html", so every URL is answered.
  if (!fuzz.Bundle.TryGetFile(url, content, type) || type.empty()) std::abort();
  return 0;
}
