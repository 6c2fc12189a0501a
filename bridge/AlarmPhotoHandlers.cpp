/*
 * Serves the four alarm photo requests: save, get, list and delete. Each handler copies the
 * members it needs out of the parsed request, hands them to one provider function along with
 * `requestId`, and returns the provider's text unchanged as the reply. The handled line is written
 * after the provider returns, so a failure that leaves a member read or the provider skips it.
 */
#include "bridge/UBridgeHandlers.h"
#include "providers/UAlarmPhotoProvider.h"

// Members are read in the order the page's requests define them; a member that cannot
// be read as its type leaves the handler, and the message gets no reply.

std::string HandleAlarmPhotoSave(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  // The view points into the parsed request, so it is usable only while that document lives, which
  // covers the call below.
  const std::string_view photoData = GetJsonStringView(request, "photoData", "");  // megabytes: no copy
  const std::string alarmId = GetJsonString(request, "alarmId", "");
  const std::string deviceId = GetJsonString(request, "deviceId", "");
  const std::string mimetype = GetJsonString(request, "mimetype", "image/jpeg");
  // A number may also arrive as text: "1700" gives 1700, while "17.5" raises and ends the request
  // before anything is saved.
  const int64_t timestamp = GetJsonInt64(request, "timestamp", 0);
  std::string reply = SaveAlarmPhoto(photoData, alarmId, deviceId, mimetype, timestamp, requestId);
  WriteHandledLine("alarm_photo_save");
  return reply;
}

std::string HandleAlarmPhotoGet(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  const std::string alarmId = GetJsonString(request, "alarmId", "");
  const std::string deviceId = GetJsonString(request, "deviceId", "");
  const std::string filePath = GetJsonString(request, "filePath", "");
  std::string reply = GetAlarmPhoto(alarmId, deviceId, filePath, requestId);
  // Says only that a reply exists, whatever result that reply reports.
  WriteHandledLine("alarm_photo_get");
  return reply;
}

std::string HandleAlarmPhotoList(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  const std::string deviceId = GetJsonString(request, "deviceId", "");
  std::string reply = ListAlarmPhotos(deviceId, requestId);
  WriteHandledLine("alarm_photo_list");
  return reply;
}

std::string HandleAlarmPhotoDelete(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  const std::string alarmId = GetJsonString(request, "alarmId", "");
  const std::string deviceId = GetJsonString(request, "deviceId", "");
  const std::string filePath = GetJsonString(request, "filePath", "");
  const std::string fileName = GetJsonString(request, "fileName", "");
  std::string reply = DeleteAlarmPhoto(alarmId, deviceId, filePath, fileName, requestId);
  WriteHandledLine("alarm_photo_delete");
  return reply;
}
