/*
 * Tests TWebAppBundle from the encrypted resource to the answered URL. A TTestResource supplies
 * ciphertext and settings, LoadFromResource checks the digest, decrypts, unpacks and fills the
 * file map, and TryGetFile then answers from that map. Most tests build a resource, perhaps damage
 * it, load it through LoadMessage and look at the message, the log, Loaded and FileCount. The
 * resource must outlive the bundle, because the bundle's source reads from it during a load.
 */
#include "bundle/UWebAppBundle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/Sha256.h"
#include "common/TextUtil.h"
#include "platform/VirtualOrigin.h"
#include "tests/bundle/BundleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace BundleTesting;

const std::string kOrigin(Platform::kVirtualOrigin);
const std::string kHtml = "text/html; charset=utf-8";

// Holds copies, so a result stays usable after the bundle is reloaded and its map replaced.
struct TLookup {
  bool Found;
  std::string Content;
  std::string Type;
};

// Starts with an empty span and type, so a refused lookup shows up as empty text unless TryGetFile
// wrote to them.
TLookup Lookup(const TWebAppBundle& bundle, const std::string& url) {
  std::span<const uint8_t> content;
  std::string_view type;
  bool found = bundle.TryGetFile(url, content, type);
  return {found, std::string(content.begin(), content.end()), std::string(type)};
}

// Loads and returns the failure message, or "" when the load succeeded.
std::string LoadMessage(TWebAppBundle& bundle) {
  // Turning the exception into text lets a test compare several possible messages and still
  // inspect the bundle afterwards.
  try {
    bundle.LoadFromResource();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

class WebAppBundleTest : public ::testing::Test {
 protected:
  // The log callback points into the fixture and the source into the resource; a test therefore
  // declares its resource before the bundle, so that the bundle is destroyed first.
  TWebAppBundle MakeBundle(const TTestResource& resource) {
    return TWebAppBundle([this](const std::string& line) { FLog.push_back(line); }, resource.Source());
  }
  std::vector<std::string> FLog;
};

// Mixes deflated and stored members, an empty file, a folder entry and extensions without a known
// type. Seven entries give six files, the number the load tests expect.
const std::vector<TZipMember> kFrontEnd = {
    {"index.html", "<html>entry</html>"},
    {"app.js", "console.log(1)"},
    {"LICENSE", "licence text", false},
    {"bundle.js.map", "{}"},
    {"module.mjs", "export {}"},
    {"assets/", "", false},
    {"empty.css", ""},
};

// The order of the lines follows the stages of a load: digest check, decryption, then unpacking
// with the file count.
TEST_F(WebAppBundleTest, LoadsEveryFileAndWritesItsThreeLogLines) {
  TTestResource resource = TTestResource::FromMembers(kFrontEnd);
  TWebAppBundle bundle = MakeBundle(resource);
  EXPECT_FALSE(bundle.Loaded());
  ASSERT_EQ(LoadMessage(bundle), "");
  EXPECT_TRUE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 6u);  // the folder entry is skipped
  ASSERT_EQ(FLog.size(), 3u);
  EXPECT_EQ(FLog[0], "[WEB_BUNDLE] 资源包 SHA256 校验通过。");
  EXPECT_EQ(FLog[1], "[WEB_BUNDLE] 资源包解密完成。");
  EXPECT_EQ(FLog[2], "[WEB_BUNDLE] 资源包加载完成，内存文件数：6");
}

TEST(WebAppBundleLogTest, WithoutALogProcedureTheLinesGoToTheDebugger) {
  TTestResource resource = TTestResource::FromMembers({{"index.html", "x"}});
  TestSupport::TDebugCapture capture;
  TWebAppBundle bundle(nullptr, resource.Source());
  bundle.LoadFromResource();
  EXPECT_TRUE(capture.Contains("[WEB_BUNDLE] 资源包加载完成，内存文件数：1"));
}

// With no source given, the bundle looks for the linked resource; the error has to name both the
// resource and the script that makes it.
TEST(WebAppBundleResourceTest, WithoutTheResourceTheLoadFailsAndSendsToTheBuildScript) {
  // This test executable is linked without the bundle resource.
  TWebAppBundle bundle(nullptr);
  const std::string message = LoadMessage(bundle);
  EXPECT_NE(message.find("scripts/build-webview2-resource"), std::string::npos) << message;
  EXPECT_NE(message.find("APP_WEB_ZIP"), std::string::npos) << message;
  EXPECT_FALSE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 0u);
  EXPECT_FALSE(Lookup(bundle, TWebAppBundle::BuildEntryUrl()).Found);
}

// A path that is not in the map gets the entry page together with the entry page's type, so
// app/settings can be routed by the page itself. Before the first load even the entry URL is
// refused.
TEST_F(WebAppBundleTest, AnswersUrlsWithFilesOrTheEntryPage) {
  TTestResource resource = TTestResource::FromMembers(kFrontEnd);
  TWebAppBundle bundle = MakeBundle(resource);
  // Before a load nothing is answered, the entry URL included.
  TLookup before = Lookup(bundle, TWebAppBundle::BuildEntryUrl());
  EXPECT_FALSE(before.Found);
  EXPECT_TRUE(before.Content.empty() && before.Type.empty());
  bundle.LoadFromResource();

  struct TCase {
    std::string Url, Content, Type;
  };
  const TCase cases[] = {
      {TWebAppBundle::BuildEntryUrl(), "<html>entry</html>", kHtml},
      {kOrigin + "Index.HTML?x=1#top", "<html>entry</html>", kHtml},
      {kOrigin + "app.js", "console.log(1)", "application/javascript; charset=utf-8"},
      {kOrigin + "app/settings", "<html>entry</html>", kHtml},
      {kOrigin + "missing.js", "<html>entry</html>", kHtml},  // never a script type for the fallback
      {kOrigin + "LICENSE", "licence text", "application/octet-stream"},
      {kOrigin + "bundle.js.map", "{}", "application/json; charset=utf-8"},
      {kOrigin + "module.mjs", "export {}", "application/octet-stream"},
      {kOrigin + "empty.css", "", "text/css; charset=utf-8"},
      {"https://elsewhere.example/app.js", "<html>entry</html>", kHtml},
  };
  for (const TCase& c : cases) {
    TLookup answer = Lookup(bundle, c.Url);
    EXPECT_TRUE(answer.Found) << c.Url;
    EXPECT_EQ(answer.Content, c.Content) << c.Url;
    EXPECT_EQ(answer.Type, c.Type) << c.Url;
  }
}

// Equal data pointers show that a lookup hands out a view and not a copy, so the spans depend on
// the map and should not be kept across a reload. The two URLs differ in case and query but reach
// one key.
TEST_F(WebAppBundleTest, LookupGivesTheMapsOwnBytes) {
  TTestResource resource = TTestResource::FromMembers(kFrontEnd);
  TWebAppBundle bundle = MakeBundle(resource);
  bundle.LoadFromResource();
  std::span<const uint8_t> first, second;
  std::string_view type;
  ASSERT_TRUE(bundle.TryGetFile(kOrigin + "app.js", first, type));
  ASSERT_TRUE(bundle.TryGetFile(kOrigin + "APP.JS?v=2", second, type));
  EXPECT_EQ(first.data(), second.data());
}

// The fallback needs index.html in the map; without it a missing file is refused with empty
// outputs, while files that exist are still answered.
TEST_F(WebAppBundleTest, WithoutIndexHtmlAMissingFileIsNotAnswered) {
  TTestResource resource = TTestResource::FromMembers({{"app.js", "x"}});
  TWebAppBundle bundle = MakeBundle(resource);
  bundle.LoadFromResource();
  TLookup answer = Lookup(bundle, kOrigin + "missing.js");
  EXPECT_FALSE(answer.Found);
  EXPECT_TRUE(answer.Content.empty() && answer.Type.empty());
  EXPECT_FALSE(Lookup(bundle, TWebAppBundle::BuildEntryUrl()).Found);
  EXPECT_TRUE(Lookup(bundle, kOrigin + "app.js").Found);
}

// Two pairs of names collide. Same.js and SAME.JS keep the earlier entry, but a\b.js and /a/b.js,
// which differ in more than case, keep the later one. Ten entries therefore give eight files.
TEST_F(WebAppBundleTest, EntryNamesBecomeNormalisedKeys) {
  TTestResource resource = TTestResource::FromMembers({
      {"Assets\\Img\\Logo.PNG", "logo"},
      {"/index.html", "entry"},
      {"//x.js", "x"},
      {"a%20b.js", "space"},
      {"page?v=1.js", "query"},
      {"frag#ment.js", "hash"},
      {"Same.js", "earlier"},
      {"SAME.JS", "later"},
      {"a\\b.js", "backslash"},
      {"/a/b.js", "slash"},
  });
  TWebAppBundle bundle = MakeBundle(resource);
  ASSERT_EQ(LoadMessage(bundle), "");
  const std::pair<std::string, std::string> cases[] = {
      {"assets/img/logo.png", "logo"}, {"index.html", "entry"}, {"/x.js", "x"},
      {"a%20b.js", "space"},           {"page", "query"},        {"frag", "hash"},
      {"same.js", "earlier"},          // names that differ only in case: the earlier entry
      {"a/b.js", "slash"},             // other names giving one key: the later entry
  };
  // Normalisation drops one leading slash after the origin, so the key /x.js needs an extra one:
  // origin plus //x.js leads back to /x.js.
  for (const auto& [key, content] : cases) {
    // Looked up by key through a path that NormalizeBundlePath leaves unchanged.
    TLookup answer = Lookup(bundle, kOrigin + (key.front() == '/' ? "/" + key : key));
    EXPECT_EQ(answer.Content, content) << key;
  }
  EXPECT_EQ(bundle.FileCount(), 8u);
}

// The expected digest may carry surrounding blanks and capital letters and still match.
TEST_F(WebAppBundleTest, DigestComparison) {
  TTestResource reference = TTestResource::FromMembers({{"index.html", "x"}});
  const std::string digest = Sha256Hex(reference.Cipher());
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string accepted[] = {digest, "  " + upper + "\t\n", std::string(64, '0'), "", "   "};
  for (const std::string& expected : accepted) {
    // A new resource with the same ciphertext for each round, so that only the expected digest
    // varies.
    TTestResource resource(reference.Cipher(), reference.Settings());
    resource.Settings().DigestHex = expected;
    TWebAppBundle bundle = MakeBundle(resource);
    EXPECT_EQ(LoadMessage(bundle), "") << expected;
    EXPECT_TRUE(bundle.Loaded());
  }
}

TEST_F(WebAppBundleTest, AChangedByteFailsTheDigestCheckBeforeAnythingElse) {
  TTestResource resource = TTestResource::FromMembers({{"index.html", "x"}});
  resource.Settings().DigestHex = Sha256Hex(resource.Cipher());
  // The digest was recorded before this flip, so the expected and actual values differ and the
  // message has to quote both in that order.
  resource.Cipher()[5] ^= 0x40;
  const std::string actual = Sha256Hex(resource.Cipher());
  TWebAppBundle bundle = MakeBundle(resource);
  const std::string message = LoadMessage(bundle);
  EXPECT_NE(message.find("SHA256"), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with("expected=" + resource.Settings().DigestHex + ", actual=" + actual)) << message;
  // No line at all, not even the one for a passed digest check, shows that the load stopped at the
  // comparison.
  EXPECT_TRUE(FLog.empty());
  EXPECT_FALSE(bundle.Loaded());
}

// Each case makes a sound resource, breaks one thing and loads it. The messages show which stage
// refused it, and in no case may files be left in the map.
TEST_F(WebAppBundleTest, FailuresLeaveTheBundleUnloadedWithTheirMessages) {
  struct TCase {
    const char* Name;
    std::function<void(TTestResource&)> Change;
    // More than one entry is listed where the stage that notices the damage can vary. A wrong key
    // usually breaks the padding, but about once in 256 times the last byte passes as padding by
    // chance, and then the ZIP reader meets garbage instead.
    std::vector<std::string> Messages;  // one of them
  };
  // The vector case turns f0 into 10. In CBC that changes just the first plaintext byte, from 50
  // to B0, so decryption succeeds and the archive's signature is what fails. The non-hex case
  // replaces the fifth digit, which makes the third pair g2.
  const std::vector<TCase> cases = {
      {"empty resource", [](TTestResource& r) { r.Cipher().clear(); }, {"ZIP: "}},
      {"odd salt", [](TTestResource& r) { r.Settings().SaltHex += "0"; }, {"Hex 字符串长度必须为偶数"}},
      {"non-hex vector", [](TTestResource& r) { r.Settings().IvHex[4] = 'g'; }, {"'g2'"}},
      {"wrong pass phrase", [](TTestResource& r) { r.Settings().PassPhrase[0] = 'X'; }, {"BCryptDecrypt 失败: 0x", "ZIP: "}},
      {"wrong vector", [](TTestResource& r) { r.Settings().IvHex[0] = '1'; }, {"ZIP: "}},  // only the first block changes
      {"cut ciphertext", [](TTestResource& r) { r.Cipher().resize(r.Cipher().size() - 1); }, {"BCryptDecrypt(size) 失败: 0x", "BCryptDecrypt 失败: 0x"}},
  };
  for (const TCase& c : cases) {
    TTestResource resource = TTestResource::FromMembers({{"index.html", "x"}});
    c.Change(resource);
    TWebAppBundle bundle = MakeBundle(resource);
    const std::string message = LoadMessage(bundle);
    bool matched = false;
    for (const std::string& expected : c.Messages) matched = matched || message.find(expected) != std::string::npos;
    EXPECT_TRUE(matched) << c.Name << ": " << message;
    EXPECT_FALSE(bundle.Loaded()) << c.Name;
    EXPECT_EQ(bundle.FileCount(), 0u) << c.Name;
  }
}

// Both a trailing slash and a trailing backslash mark a folder, and an archive that yields no file
// counts as a failed load.
TEST_F(WebAppBundleTest, AnArchiveOfFoldersOnlyHasNoFiles) {
  TTestResource resource = TTestResource::FromMembers({{"assets/", "", false}, {"img\\", "", false}});
  TWebAppBundle bundle = MakeBundle(resource);
  EXPECT_NE(LoadMessage(bundle).find("文件数为 0"), std::string::npos);
  EXPECT_FALSE(bundle.Loaded());
}

// index.html is unpacked before the broken member, which is why one key remains; lookups depend on
// Loaded, so that key is not served.
TEST_F(WebAppBundleTest, AFailureWhileUnpackingKeepsEarlierKeysButAnswersNothing) {
  const std::vector<TZipMember> members = {{"index.html", "entry", false}, {"broken.js", "data", false}};
  TBytes archive = BuildZip(members);
  // The member is stored, not deflated, so the flip changes its content directly and is caught by
  // the checksum, not by the decompressor. It has to happen before enciphering.
  archive[LayoutOf(members).Data[1]] ^= 0x01;  // fails its CRC-32
  // The same default settings encipher the archive and go with the resource, so decryption works
  // and the load reaches the damaged member.
  TTestResource resource(Encipher(archive, {}), {});
  TWebAppBundle bundle = MakeBundle(resource);
  EXPECT_NE(LoadMessage(bundle).find("CRC-32"), std::string::npos);
  EXPECT_FALSE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 1u);
  EXPECT_FALSE(Lookup(bundle, TWebAppBundle::BuildEntryUrl()).Found);
}

// The count stays at 6 after the second load, so entries are neither doubled nor lost. The bundle
// reads the resource anew on each load, which is why emptying the ciphertext makes the third one
// fail.
TEST_F(WebAppBundleTest, ASecondLoadStartsFromAnEmptyMapAndEndsWithTheSameMap) {
  TTestResource resource = TTestResource::FromMembers(kFrontEnd);
  TWebAppBundle bundle = MakeBundle(resource);
  bundle.LoadFromResource();
  const TLookup first = Lookup(bundle, kOrigin + "app.js");
  bundle.LoadFromResource();
  EXPECT_TRUE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 6u);
  EXPECT_EQ(Lookup(bundle, kOrigin + "app.js").Content, first.Content);

  // A failing reload leaves nothing answered from the earlier load.
  resource.Cipher().clear();
  EXPECT_NE(LoadMessage(bundle), "");
  EXPECT_FALSE(bundle.Loaded());
  EXPECT_EQ(bundle.FileCount(), 0u);
}

// The .invalid top-level domain is reserved and does not resolve in public DNS, so the origin
// cannot coincide with a real site.
TEST(WebAppBundleEntryTest, TheEntryUrlIsTheVirtualOriginAndNamesIndexHtml) {
  EXPECT_EQ(TWebAppBundle::BuildEntryUrl(), kOrigin);
  EXPECT_TRUE(kOrigin.ends_with(".invalid/"));
}

}  // namespace
