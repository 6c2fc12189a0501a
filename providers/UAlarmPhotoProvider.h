#pragma once
// Photos that belong to alarms, kept flat in the folder "alarm_photos" beside the
// executable (on Linux, in the user's data folder when the program's own folder is
// read-only, as for an installed package). There is no index: a file's name carries its alarm identifier, device
// identifier and time, and every operation looks at the folder as it finds it.

#include <cstdint>
#include <string>
#include <string_view>

// Each operation returns its complete reply; every failure is reported inside it.
std::string SaveAlarmPhoto(std::string_view photoData, const std::string& alarmId, const std::string& deviceId,
                           const std::string& mimetype, int64_t timestamp, const std::string& requestId);
std::string GetAlarmPhoto(const std::string& alarmId, const std::string& deviceId, const std::string& filePath,
                          const std::string& requestId);
std::string ListAlarmPhotos(const std::string& deviceId, const std::string& requestId);
std::string DeleteAlarmPhoto(const std::string& alarmId, const std::string& deviceId, const std::string& filePath,
                             const std::string& fileName, const std::string& requestId);

// The full path of the "alarm_photos" folder in use: beside the executable where the
// program may write there (Platform::GetProgramDataFolder).
std::string GetAlarmPhotoFolder();

// ".jpg", ".jpeg", ".png", ".gif" or ".webp", in any letter case.
bool IsImageFile(const std::string& fileName);

// alarmId_deviceId_yyyymmdd_hhnnss.ext: "unknown" for an empty deviceId, the local time
// of the Unix milliseconds timestamp, the extension chosen from the media type.
// Raises an error when the time cannot be represented.
std::string BuildAlarmPhotoFileName(const std::string& alarmId, const std::string& deviceId, int64_t timestamp,
                                    const std::string& mimetype);

// The first photo in listing order whose name begins with alarmId + "_" and, for a
// non-empty deviceId, contains "_" + deviceId + "_"; empty when there is none.
std::string FindAlarmPhoto(const std::string& alarmId, const std::string& deviceId);
