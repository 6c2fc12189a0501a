// A program linked with a bundle resource (the test front end, made by the build
// step with fixed test settings) finds it by type and name and loads it.

#include <gtest/gtest.h>

#include <string>

#include "bundle/UWebAppBundle.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/VirtualOrigin.h"

namespace {

const std::string kOrigin(Platform::kVirtualOrigin);

// Reads the original file from the directory named by a build macro, giving the bytes that the
// bundled copy must match.
std::vector<uint8_t> SourceFile(const std::string& name) {
  return Platform::ReadWholeFile(std::string(PELLOKIN_TEST_FRONTEND_DIR) + "/" + name);
}

TEST(EmbeddedResourceTest, TheResourceIsFoundByTypeAndName) {
  auto resource = Platform::FindRcDataResource("APP_WEB_ZIP");
  ASSERT_TRUE(resource.has_value());
  EXPECT_GT(resource->size(), 0u);
  // CBC with padding produces whole 16-byte blocks, so another length would mean a truncated or
  // wrongly embedded resource.
  EXPECT_EQ(resource->size() % 16, 0u);
  EXPECT_FALSE(Platform::FindRcDataResource("NO_SUCH_RESOURCE").has_value());
}

// No source is passed to the bundle, so this load goes through the resource linked into the
// program instead of a test double.
TEST(EmbeddedResourceTest, TheBundleLoadsTheFrontEndFromIt) {
  std::vector<std::string> log;
  TWebAppBundle bundle([&log](const std::string& line) { log.push_back(line); });
  bundle.LoadFromResource();
  ASSERT_TRUE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 4u);
  // Has to be an ASSERT, since log[2] is read next.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "[WEB_BUNDLE] 资源包加载完成，内存文件数：4");

  const std::pair<std::string, std::string> files[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"js/app.js", "application/javascript; charset=utf-8"},
      {"css/site.css", "text/css; charset=utf-8"},
      {"Assets/Img/Logo.PNG", "image/png"},
  };
  // The name is used twice: as written for the file on disk, and through the bundle's
  // normalisation for the lookup, so Logo.PNG is found in spite of its capitals.
  for (const auto& [name, type] : files) {
    std::span<const uint8_t> content;
    std::string_view mimeType;
    ASSERT_TRUE(bundle.TryGetFile(kOrigin + name, content, mimeType)) << name;
    EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), SourceFile(name)) << name;
    EXPECT_EQ(mimeType, type) << name;
  }
}

}  // namespace
