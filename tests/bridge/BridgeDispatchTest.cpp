/*
 * Feeds JSON text to HandleBridgeMessage and checks what comes out of it: the returned bool, the
 * reply string and the diagnostic lines caught by TDebugCapture. The fixture redirects the
 * Pictures folder into a temporary folder, so a saved image lands where the test can list or read
 * it. The tests go from messages that get no reply, through a successful save, to the way
 * requestId comes back in a reply.
 */
#include <gtest/gtest.h>

#include "bridge/UWebViewBridge.h"
#include "platform/KnownFolders.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::TDebugCapture;

class BridgeDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, FTemp.Join("Pictures"));
  }
  // The override lives outside the fixture object, so it must be withdrawn here; otherwise later
  // tests in the same process would still resolve Pictures to this test's folder.
  void TearDown() override { Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, std::nullopt); }

  TestSupport::TTempFolder FTemp;
};

struct TUnhandledCase {
  const char* Message;
  // The complete expected capture, in order; an empty list means the message is dropped without a
  // diagnostic line.
  std::vector<std::string> Lines;
};

// The expected lines show how far a message got. Text that does not parse is silent, a parsed
// value that is not an object or has an unreadable type logs only the exception, and a bad
// imageData fails after the type line has been written.
TEST_F(BridgeDispatch, MessagesThatCannotBeHandledGetNoReply) {
  const TUnhandledCase cases[] = {
      {"not json", {}},
      {"{\"type\":\"image_save\"} trailing", {}},
      {"", {}},
      {"[1,2]", {"[WEBVIEW_BRIDGE] 消息处理异常: Invalid class typecast: JSON value is not an object"}},
      {"\"image_save\"", {"[WEBVIEW_BRIDGE] 消息处理异常: Invalid class typecast: JSON value is not an object"}},
      {"{}", {"[WEBVIEW_BRIDGE] 收到消息类型: ", "[WEBVIEW_BRIDGE] 未知消息类型: "}},
      {R"({"type":"Image_Save"})", {"[WEBVIEW_BRIDGE] 收到消息类型: Image_Save", "[WEBVIEW_BRIDGE] 未知消息类型: Image_Save"}},
      {R"({"type":"no_such_type","requestId":"1"})",
       {"[WEBVIEW_BRIDGE] 收到消息类型: no_such_type", "[WEBVIEW_BRIDGE] 未知消息类型: no_such_type"}},
      {R"({"type":{"x":1}})", {"[WEBVIEW_BRIDGE] 消息处理异常: Cannot convert JSON object member 'type' to text"}},
      {R"({"type":"image_save","imageData":["x"]})",
       {"[WEBVIEW_BRIDGE] 收到消息类型: image_save",
        "[WEBVIEW_BRIDGE] 消息处理异常: Cannot convert JSON array member 'imageData' to text"}},
  };
  for (const auto& c : cases) {
    TDebugCapture capture;
    // A non-empty start value proves that the call clears the reply itself when it returns false.
    std::string reply = "stale";
    EXPECT_FALSE(HandleBridgeMessage(c.Message, reply)) << c.Message;
    EXPECT_EQ(reply, "") << c.Message;
    EXPECT_EQ(capture.Lines(), c.Lines) << c.Message;
  }
  EXPECT_TRUE(TestSupport::ListTree(FTemp.Path()).empty());
}

TEST_F(BridgeDispatch, HandledRequestGetsItsReplyAndTheDiagnosticLines) {
  TDebugCapture capture;
  std::string reply;
  // The first of two members with the same name counts, the number 42.0 comes back as the text
  // "42.0", and the Base64 text QUJD decodes to ABC.
  ASSERT_TRUE(HandleBridgeMessage(
      R"({"type":"image_save","type":"ignored","requestId":42.0,"imageData":"data:image/png;base64,QUJD","fileName":"a.png"})",
      reply));
  const std::string path = FTemp.Join("Pictures/Screenshots/a.png");
  EXPECT_EQ(TestSupport::ReadText(path), "ABC");
  EXPECT_EQ(capture.Lines().front(), "[WEBVIEW_BRIDGE] 收到消息类型: image_save");
  EXPECT_EQ(capture.Lines().back(), "[WEBVIEW_BRIDGE] 已处理: image_save");
  // rfind with position 0 is a prefix test; the comparison stops before the path, which depends on
  // the temporary folder.
  EXPECT_EQ(reply.rfind(R"({"type":"image_save_response","requestId":"42.0","ok":true,"success":true,"filePath":)", 0),
            0u)
      << reply;
}

TEST_F(BridgeDispatch, RequestIdIsEchoedAsTextExactlyAsRead) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("requestId":"  padded\t ",)", R"("requestId":"  padded\t ",)"},
      {R"("requestId":-1.50e3,)", R"("requestId":"-1.50e3",)"},
      {R"("requestId":true,)", R"("requestId":"true",)"},
      {R"("requestId":null,)", R"("requestId":"",)"},
      {"", R"("requestId":"",)"},
      // A lone surrogate (JSON.stringify writes one as an escape) is no UTF-8 character:
      // each of its three bytes is echoed as U+FFFD, or the web view would drop the reply.
      {R"("requestId":"\udc80x",)", "\"requestId\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx\","},
  };
  for (const auto& [member, echoed] : cases) {
    std::string reply;
    // A non-empty member brings its own trailing comma, so the case without requestId still gives
    // valid JSON. Empty image data makes the save fail, yet the call returns true because a failed
    // request is still answered.
    ASSERT_TRUE(HandleBridgeMessage(std::string(R"({"type":"image_save",)") + member + R"("imageData":""})", reply));
    EXPECT_EQ(reply, std::string(R"({"type":"image_save_response",)") + echoed +
                         R"("ok":false,"success":false,"error":"图片数据不能为空"})");
  }
}

}  // namespace
