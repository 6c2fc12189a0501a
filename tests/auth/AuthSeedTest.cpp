/*
 * Checks the seed from its assembly to the bridge reply that hands it to the page. BuildAuthSeed
 * must yield the build's setting, and IsValidSeed defines which texts count as a seed.
 * BuildSeedReply wraps the seed together with a request id, or reports seed_invalid when the
 * environment is refused. The bridge puts a substitute in place of a blank id before that reply is
 * built.
 */
#include <gtest/gtest.h>

#include "auth/UAntiDebug.h"
#include "auth/UAuthSeedProvider.h"
#include "bridge/UWebViewBridge.h"
#include "tests/auth/AuthTestHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::TDebugCapture;

TEST(AuthSeed, AssembledPiecesGiveTheSeedOfTheBuild) {
  const std::string seed = BuildAuthSeed();
  EXPECT_EQ(seed, AuthTest::Seed());
  EXPECT_TRUE(IsValidSeed(seed));
}

TEST(AuthSeed, ValidSeedIs45PrintableAsciiCodeUnits) {
  // With 44 characters in the base, one more reaches the required 45. Space (0x20) and '~' (0x7E)
  // are the ends of the accepted range, and 0x1F and 0x7F lie just outside it. The last case is 20
  // + 1 + 24 = 45 units long, so only its zero character makes it invalid.
  const std::string base(44, 'a');
  const struct {
    std::string Seed;
    bool Valid;
  } cases[] = {
      {base + "b", true},
      {base + " ", true},
      {base + "~", true},
      {base, false},
      {base + "bc", false},
      {"", false},
      {base + "\x1F", false},
      {base + "\x7F", false},
      {base + "\xC3\xA9", false},                  // 45 code units, one of them 233
      {std::string(43, 'a') + "\xC3\xA9", false},  // 45 bytes, 44 code units
      {base.substr(0, 20) + std::string(1, '\0') + base.substr(0, 24), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidSeed(c.Seed), c.Valid) << c.Seed;
}

TEST(AuthSeed, ReplyCarriesTheSeedAndTheRequestIdUnchanged) {
  TDebugCapture capture;
  // The blanks and quotes need JSON escaping and must survive it, since the page matches the reply
  // to its request by this id.
  const std::string reply = BuildSeedReply(" id \"1\" ");
  EXPECT_EQ(AuthTest::MemberNames(reply), (std::vector<std::string>{"type", "requestId", "ok", "seed"}));
  EXPECT_EQ(AuthTest::Member(reply, "type"), "auth_seed_response");
  EXPECT_EQ(AuthTest::Member(reply, "requestId"), " id \"1\" ");
  EXPECT_EQ(AuthTest::Member(reply, "ok"), "true");
  // The page reads back the very 45 characters, whatever escaping they needed.
  EXPECT_EQ(AuthTest::Member(reply, "seed"), AuthTest::Seed());
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[AUTH_SEED_PROVIDER] 种子生成成功"});
}

TEST(AuthSeed, RefusedEnvironmentGetsSeedInvalidAndNoSeed) {
  TForceUnsafeEnvironment unsafe;
  TDebugCapture capture;
  // Comparing the entire text also proves that no seed member is present.
  EXPECT_EQ(BuildSeedReply("r7"), R"({"type":"auth_seed_response","requestId":"r7","ok":false,"error":"seed_invalid"})");
  EXPECT_EQ(capture.Lines(), std::vector<std::string>{"[AUTH_SEED_PROVIDER] 安全环境检测未通过"});
}

TEST(AuthSeed, BridgeReplacesABlankRequestIdOnly) {
  const struct {
    const char* Message;
    const char* RequestId;
  } cases[] = {
      {R"({"type":"auth_seed_request"})", "missing_request_id"},
      {R"({"type":"auth_seed_request","requestId":""})", "missing_request_id"},
      {R"({"type":"auth_seed_request","requestId":" \t "})", "missing_request_id"},
      {R"({"type":"auth_seed_request","requestId":null})", "missing_request_id"},
      {R"({"type":"auth_seed_request","requestId":" a1 "})", " a1 "},
      {R"({"type":"auth_seed_request","requestId":17})", "17"},
  };
  for (const auto& c : cases) {
    TDebugCapture capture;
    std::string reply;
    ASSERT_TRUE(HandleBridgeMessage(c.Message, reply)) << c.Message;
    // Blanks decide only whether the id is replaced: " \t " is, while " a1 " keeps its spaces. The
    // number 17 comes back as the text "17".
    EXPECT_EQ(AuthTest::Member(reply, "requestId"), c.RequestId) << c.Message;
    EXPECT_EQ(AuthTest::Member(reply, "seed"), AuthTest::Seed());
    EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: auth_seed_request");
  }
}

}  // namespace
