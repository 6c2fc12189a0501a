/*
 * Turns one message text into a reply: parses it in place, looks up its `type` in a fixed table
 * and runs the matching handler. The parsed strings are bytes of the message text itself, so that
 * text stays alive and is published through `gRequestText` while the handler runs.
 * WritableRequestText uses that pointer to give a handler write access to its own request's
 * strings.
 */
#include "bridge/UWebViewBridge.h"

#include <array>
#include <cstdint>
#include <exception>

#include "bridge/UBridgeHandlers.h"
#include "bridge/UJson.h"
#include "platform/DebugOutput.h"

namespace {

struct TBridgeRoute {
  std::string_view Type;
  std::string (*Handler)(const TJsonValue& request);
};

// Compared in this order, exactly and case-sensitively.
constexpr std::array kRoutes{
    TBridgeRoute{"auth_seed_request", &HandleAuthSeedRequest},
    TBridgeRoute{"auth_challenge", &HandleAuthChallenge},
    TBridgeRoute{"generate_token", &HandleGenerateToken},
    TBridgeRoute{"alarm_photo_save", &HandleAlarmPhotoSave},
    TBridgeRoute{"alarm_photo_get", &HandleAlarmPhotoGet},
    TBridgeRoute{"alarm_photo_list", &HandleAlarmPhotoList},
    TBridgeRoute{"alarm_photo_delete", &HandleAlarmPhotoDelete},
    TBridgeRoute{"image_save", &HandleImageSave},
};

void BridgeLine(std::string_view text, std::string_view detail) {
  std::string line("[WEBVIEW_BRIDGE] ");
  line.append(text).append(detail);
  Platform::OutputDebugLine(line);
}

}  // namespace

namespace {

// The text of the request being handled (one at a time, on the user-interface thread).
std::string* gRequestText = nullptr;

// Clears the pointer on every way out, exceptions included. It resets to null and not to an
// earlier value, so scopes must not nest.
class TRequestTextScope {
 public:
  explicit TRequestTextScope(std::string& text) { gRequestText = &text; }
  ~TRequestTextScope() { gRequestText = nullptr; }
  TRequestTextScope(const TRequestTextScope&) = delete;
  TRequestTextScope& operator=(const TRequestTextScope&) = delete;
};

}  // namespace

std::span<char> WritableRequestText(std::string_view part) {
  if (gRequestText == nullptr || part.empty()) return {};
  const auto begin = reinterpret_cast<std::uintptr_t>(gRequestText->data());
  const auto at = reinterpret_cast<std::uintptr_t>(part.data());
  // Testing `at < begin` first keeps the unsigned subtraction from wrapping, and comparing with
  // the remaining room avoids an overflowing sum. In a text of 100 bytes, a part at offset 90 may
  // have 10 bytes but not 11.
  if (at < begin || at - begin > gRequestText->size() || part.size() > gRequestText->size() - (at - begin)) return {};
  return {gRequestText->data() + (at - begin), part.size()};
}

void WriteHandledLine(std::string_view type) { BridgeLine("已处理: ", type); }

bool HandleBridgeMessage(const std::string& message, std::string& reply) {
  // Parsing changes the text, so the caller's constant message is copied; the temporary selects
  // the overload below.
  return HandleBridgeMessage(std::string(message), reply);
}

bool HandleBridgeMessage(std::string&& message, std::string& reply) {
  reply.clear();
  // Declared before the document and the scope, so it is destroyed after both.
  std::string text = std::move(message);  // the document's strings live in it
  TJsonDocument document;
  if (!ParseJsonInPlace(text, document)) return false;
  const TRequestTextScope scope(text);
  try {
    const TJsonValue& request = AsJsonObject(document);
    const std::string type = GetJsonString(request, "type", "");
    BridgeLine("收到消息类型: ", type);
    for (const auto& route : kRoutes) {
      if (route.Type == type) {
        reply = route.Handler(request);
        return true;
      }
    }
    BridgeLine("未知消息类型: ", type);
    return false;
  } catch (const std::exception& e) {
    BridgeLine("消息处理异常: ", e.what());
  } catch (...) {
    BridgeLine("消息处理异常: ", "unknown error");
  }
  // Reached only after an exception; an unknown type has already returned with the reply still
  // empty from the start.
  reply.clear();
  return false;
}
