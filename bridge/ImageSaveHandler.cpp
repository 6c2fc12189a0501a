/*
 * Passes a screenshot from the page to the provider and returns the provider's reply, with
 * "Screenshots" as the album when the request gives none or null; an `albumName` that is an empty
 * string is passed on as it is.
 */
#include "bridge/UBridgeHandlers.h"
#include "providers/UImageSaveProvider.h"

std::string HandleImageSave(const TJsonValue& request) {
  const std::string requestId = GetJsonString(request, "requestId", "");
  const std::string_view imageData = GetJsonStringView(request, "imageData", "");  // megabytes: no copy
  const std::string fileName = GetJsonString(request, "fileName", "");
  const std::string albumName = GetJsonString(request, "albumName", "Screenshots");
  std::string reply = SaveScreenshot(imageData, fileName, albumName, requestId);
  WriteHandledLine("image_save");
  return reply;
}
