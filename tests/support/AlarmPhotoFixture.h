#pragma once
// The alarm photo store's test fixture: the executable's folder is "app" inside a
// temporary folder, so the photo folder is app/alarm_photos and anything that escapes
// it is still seen (and cleaned up).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/UJson.h"
#include "bridge/UWebViewBridge.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

struct TListEntry {
  std::string Name, Path, AlarmId, DeviceId;
  int64_t Size = -1, LastModified = -1;
  std::vector<std::string> Members;  // in reply order
};

class TAlarmPhotoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Platform::CreateDirectories(App()));
    Platform::SetExecutableFolderOverride(App());
  }
  void TearDown() override { Platform::SetExecutableFolderOverride(std::nullopt); }

  std::string App() const { return FTemp.Join("app"); }
  std::string Folder() const { return Platform::JoinPath(App(), "alarm_photos"); }
  // A file directly in the photo folder (made on demand).
  std::string Photo(const std::string& name) const {
    Platform::CreateDirectories(Folder());
    return Platform::JoinPath(Folder(), name);
  }

  // Sends one message through the bridge; it must be handled.
  static std::string Send(const std::string& message) {
    std::string reply;
    EXPECT_TRUE(HandleBridgeMessage(message, reply)) << message;
    return reply;
  }
  static TJsonDocument Parse(const std::string& reply) {
    TJsonDocument document;
    EXPECT_TRUE(ParseJson(reply, document)) << reply;
    return document;
  }
  static TJsonDocument SendParsed(const std::string& message) { return Parse(Send(message)); }

  // Saves through the bridge and returns the written file's path.
  static std::string SaveAs(const std::string& alarmId, const std::string& deviceId, const std::string& base64,
                            int64_t timestamp, const std::string& mimetype = "image/jpeg") {
    const TJsonDocument reply = SendParsed(R"({"type":"alarm_photo_save","photoData":")" + base64 +
                                           R"(","alarmId":")" + JsonEscaped(alarmId) + R"(","deviceId":")" +
                                           JsonEscaped(deviceId) + R"(","mimetype":")" + mimetype +
                                           R"(","timestamp":)" + std::to_string(timestamp) + "}");
    EXPECT_EQ(GetJsonString(reply, "ok", ""), "true") << GetJsonString(reply, "error", "");
    return GetJsonString(reply, "filePath", "");
  }

  static std::vector<TListEntry> Entries(const TJsonDocument& reply) {
    std::vector<TListEntry> entries;
    const TJsonValue* photos = FindJsonMember(reply, "photos");
    if (photos == nullptr || !photos->IsArray()) {
      ADD_FAILURE() << "no photos array";
      return entries;
    }
    for (const TJsonValue& item : photos->GetArray()) {
      TListEntry entry;
      for (const auto& member : item.GetObject()) entry.Members.emplace_back(member.name.GetString());
      entry.Name = GetJsonString(item, "fileName", "");
      entry.Path = GetJsonString(item, "filePath", "");
      entry.AlarmId = GetJsonString(item, "alarmId", "");
      entry.DeviceId = GetJsonString(item, "deviceId", "");
      entry.Size = GetJsonInt64(item, "fileSize", -1);
      entry.LastModified = GetJsonInt64(item, "lastModified", -1);
      entries.push_back(std::move(entry));
    }
    return entries;
  }
  static const TListEntry* FindEntry(const std::vector<TListEntry>& entries, const std::string& name) {
    for (const TListEntry& entry : entries)
      if (entry.Name == name) return &entry;
    return nullptr;
  }
  static std::vector<std::string> SortedNames(const std::vector<TListEntry>& entries) {
    std::vector<std::string> names;
    for (const TListEntry& entry : entries) names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Of the given names, the path of the one that the file system lists first.
  std::string FirstListed(const std::vector<std::string>& names) const {
    for (const Platform::TFolderEntry& entry : Platform::ListFiles(Folder()))
      if (std::find(names.begin(), names.end(), entry.Name) != names.end()) return Photo(entry.Name);
    return {};
  }

  TTempFolder FTemp;
};

}  // namespace TestSupport
