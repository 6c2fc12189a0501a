// The three authentication requests: seed, challenge response and token.
#include <exception>
#include <stdexcept>

#include "auth/UAuthResponseProvider.h"
#include "auth/UAuthSeedProvider.h"
#include "auth/UTokenGenerator.h"
#include "bridge/UBridgeHandlers.h"
#include "bridge/UJsonWriter.h"
#include "common/TextUtil.h"
#include "platform/DebugOutput.h"

namespace {

// The member as an object; absent fails with `missingMessage`, any other kind of value
// (null included) with the invalid-cast failure.
const TJsonValue& RequireObjectMember(const TJsonValue& object, std::string_view name, const char* missingMessage) {
  // Raises as well when `object` itself is not an object. The returned reference points into the
  // parsed request, so it must not outlive the document.
  const TJsonValue* member = FindJsonMember(object, name);
  if (member == nullptr) throw std::runtime_error(missingMessage);
  return AsJsonObject(*member);
}

}  // namespace

std::string HandleAuthSeedRequest(const TJsonValue& request) {
  std::string requestId = GetJsonString(request, "requestId", "");
  // An absent, null or blank id is replaced, so the seed reply is built with a non-blank id.
  if (IsBlank(requestId)) requestId = "missing_request_id";
  std::string reply = BuildSeedReply(requestId);
  WriteHandledLine("auth_seed_request");
  return reply;
}

std::string HandleAuthChallenge(const TJsonValue& request) {
  // Both objects are required before the try block, so a request lacking either gets no reply at
  // all, not one with ok=false. The same holds for a text member below that turns out to be an
  // object or array.
  const TJsonValue& webdata = RequireObjectMember(request, "Webdata", "auth_challenge 缺少 Webdata");
  const TJsonValue& challenge = RequireObjectMember(webdata, "challenge", "auth_challenge 缺少 challenge");
  const std::string timestamp = GetJsonString(challenge, "timestamp", "");
  const std::string random = GetJsonString(challenge, "random", "");
  const std::string clientType = GetJsonString(webdata, "clientType", "");
  const std::string identifier = GetJsonString(webdata, "identifier", "");

  TJsonWriter reply;
  reply.BeginObject().AddString("type", "auth_response");
  try {
    // Computed before anything is added: if it throws, the writer holds only `type`, and the catch
    // block adds the single `ok` member.
    const std::string response = BuildAuthResponse(timestamp, random, clientType, identifier);
    reply.AddBool("ok", true).AddString("response", response);
  } catch (const std::exception& e) {
    reply.AddBool("ok", false).AddString("error", e.what());
    Platform::OutputDebugLine(std::string("[WEBVIEW_BRIDGE] auth_challenge 失败: ") + e.what());
  }
  std::string text = reply.EndObject().Take();
  // Written for ok=false too, because a refused challenge still has a complete reply.
  WriteHandledLine("auth_challenge");
  return text;
}

std::string HandleGenerateToken(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  const std::string identifier = GetJsonString(request, "identifier", "");

  TJsonWriter reply;
  reply.BeginObject().AddString("type", "generate_token_response").AddString("requestId", requestId);
  try {
    // Thrown inside the try block on purpose of the reply: a blank identifier reaches the page as
    // ok=false with this text and its `requestId`.
    if (IsBlank(identifier)) throw std::runtime_error("identifier 参数不能为空");
    const std::string token = GenerateToken(identifier);
    reply.AddBool("ok", true).AddString("token", token);
    Platform::OutputDebugLine("[WEBVIEW_BRIDGE] Token 生成成功");
  } catch (const std::exception& e) {
    reply.AddBool("ok", false).AddString("error", e.what());
    Platform::OutputDebugLine(std::string("[WEBVIEW_BRIDGE] generate_token 失败: ") + e.what());
  }
  // Success and failure each wrote their own diagnostic line above, so WriteHandledLine is not
  // called here.
  return reply.EndObject().Take();
}
