#pragma once
// The request handlers that the bridge dispatches to. Each reads its members from the
// request object and returns the complete reply text; a failure it lets escape means
// the message is not handled and the page gets no reply.

#include <string>
#include <string_view>

#include "bridge/UJson.h"

std::string HandleAuthSeedRequest(const TJsonValue& request);
std::string HandleAuthChallenge(const TJsonValue& request);
std::string HandleGenerateToken(const TJsonValue& request);
std::string HandleAlarmPhotoSave(const TJsonValue& request);
std::string HandleAlarmPhotoGet(const TJsonValue& request);
std::string HandleAlarmPhotoList(const TJsonValue& request);
std::string HandleAlarmPhotoDelete(const TJsonValue& request);
std::string HandleImageSave(const TJsonValue& request);

// "[WEBVIEW_BRIDGE] 已处理: <type>", written once a handler has its reply.
void WriteHandledLine(std::string_view type);
