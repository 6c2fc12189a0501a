#include "providers/UAlarmPhotoProvider.h"

#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bridge/UJsonWriter.h"
#include "common/Base64.h"
#include "common/DateFormat.h"
#include "common/TextUtil.h"
#include "common/Utf8.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/PathSpelling.h"
#include "providers/ImageData.h"
#include "providers/StoreLimits.h"

namespace {

constexpr char kFolderName[] = "alarm_photos";
constexpr char kNotFound[] = "未找到图片文件";
constexpr char kNotPresent[] = "图片文件不存在";

void PhotoLine(std::string_view text, std::string_view detail) {
  std::string line("[ALARM_PHOTO] ");
  line.append(text).append(detail);
  Platform::OutputDebugLine(line);
}

TJsonWriter StartReply(std::string_view type, const std::string& requestId) {
  TJsonWriter reply;
  reply.BeginObject().AddString("type", type).AddString("requestId", requestId);
  return reply;
}

std::string FailureReply(TJsonWriter& reply, const char* message) {
  reply.AddBool("ok", false).AddBool("success", false).AddString("error", message).EndObject();
  return reply.Take();
}

bool HoldsPathCharacters(std::string_view text) { return text.find_first_of("\\/:") != std::string_view::npos; }

bool IsPlainFileName(std::string_view name) { return !HoldsPathCharacters(name) && name != "." && name != ".."; }

// Where the file really is, not where its name seems to point: true when the file,
// with every link, "..", short name and letter case resolved, sits directly in the
// folder's real path.
bool LiesDirectlyIn(const std::string& path, const std::string& realFolder) {
  if (realFolder.empty()) return false;
  const std::string real = Platform::ResolveRealPath(path);
  return !real.empty() && Platform::IsSameFolderPath(Platform::ExtractFileDir(real), realFolder);
}

// A photo of the store: a picture by its extension, with a name that replies can carry
// (a name that is not UTF-8 would make the page's reply vanish).
bool IsStorePhotoName(const std::string& name) { return IsImageFile(name) && IsValidUtf8(name); }

// The text of a path from the page, judged before anything it names is touched: a plain
// local absolute path whose folder part spells the store folder and whose name is a
// photo name. Another machine's path, a device or a drive-relative form never gets a
// file-system call (on Windows even a look at a UNC path hands the user's credentials
// to that host).
bool TextNamesStoreEntry(const std::string& path, const std::string& folder) {
  const auto parts = SplitLocalAbsolutePath(path, Platform::NativePathRules());
  return parts && IsStorePhotoName(parts->Name) && Platform::TextSpellsFolder(parts->Folder, folder);
}

// A path that the page handed over, accepted only when it names an entry of the store
// itself: its text says so (above), the folder part is the store folder (in any
// spelling, reached through links or not), and the file that the entry leads to stays
// in the store. A link elsewhere that leads in is no such path, so what is checked is
// what is then read or deleted.
bool IsUsableStorePath(const std::string& path, const std::string& folder) {
  if (path.empty() || !TextNamesStoreEntry(path, folder) || !Platform::FileExists(path)) return false;
  const std::string realFolder = Platform::ResolveRealPath(folder);
  const std::string realParent = Platform::ResolveRealPath(Platform::ExtractFileDir(path));
  return !realParent.empty() && Platform::IsSameFolderPath(realParent, realFolder) && LiesDirectlyIn(path, realFolder);
}

// A listed entry that is a link counts only when it stays inside the folder.
class TEntryGuard {
 public:
  explicit TEntryGuard(const std::string& folder) : FFolder(folder) {}
  bool Accepts(const Platform::TFolderEntry& entry) {
    if (!entry.IsLink) return true;
    if (!FResolved) {
      FRealFolder = Platform::ResolveRealPath(FFolder);
      FResolved = true;
    }
    return LiesDirectlyIn(Platform::JoinPath(FFolder, entry.Name), FRealFolder);
  }

 private:
  const std::string& FFolder;
  std::string FRealFolder;
  bool FResolved = false;
};

bool ContainsDevice(std::string_view name, const std::string& deviceNeedle) {
  return deviceNeedle.empty() || name.find(deviceNeedle) != std::string_view::npos;
}

std::string DeviceNeedle(const std::string& deviceId) { return deviceId.empty() ? std::string() : "_" + deviceId + "_"; }

// One list entry; sizes and times only when the directory entry could be read.
void WriteEntry(TJsonWriter& writer, const Platform::TFolderEntry& file, const std::string& path) {
  writer.BeginObject().AddString("fileName", file.Name).AddString("filePath", path);
  if (file.HasInfo)
    writer.AddInt("fileSize", static_cast<int64_t>(file.Size)).AddInt("lastModified", file.LastWriteUnixSeconds * 1000);
  // The identifiers are the first two pieces between "_"; the second runs to the next
  // "_" or to the end of the name, extension included.
  const std::string_view name(file.Name);
  const size_t first = name.find('_');
  if (first != std::string_view::npos) {
    const size_t second = name.find('_', first + 1);
    writer.AddString("alarmId", name.substr(0, first))
        .AddString("deviceId", name.substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
  }
  writer.EndObject();
}

}  // namespace

std::string GetAlarmPhotoFolder() { return Platform::GetProgramDataFolder(kFolderName); }

bool IsImageFile(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = LowerAscii(std::string_view(fileName).substr(dot));
  for (const char* known : {".jpg", ".jpeg", ".png", ".gif", ".webp"})
    if (extension == known) return true;
  return false;
}

std::string BuildAlarmPhotoFileName(const std::string& alarmId, const std::string& deviceId, int64_t timestamp,
                                    const std::string& mimetype) {
  Platform::TDateTimeParts local;
  // Integer division truncates toward zero, as the page's milliseconds are meant.
  if (!Platform::LocalFromUnixSeconds(timestamp / 1000, local))
    throw std::runtime_error("时间戳超出可表示的范围: " + std::to_string(timestamp));
  const std::string type = LowerAscii(mimetype);
  const char* extension = ".jpg";
  if (type.find("png") != std::string::npos)
    extension = ".png";
  else if (type.find("gif") != std::string::npos)
    extension = ".gif";
  else if (type.find("webp") != std::string::npos)
    extension = ".webp";
  return alarmId + "_" + (deviceId.empty() ? std::string("unknown") : deviceId) + "_" + FormatCompactDateTime(local) +
         extension;
}

std::string FindAlarmPhoto(const std::string& alarmId, const std::string& deviceId) {
  const std::string folder = GetAlarmPhotoFolder();
  if (!Platform::DirectoryExists(folder)) return {};
  const std::string prefix = alarmId + "_";
  const std::string needle = DeviceNeedle(deviceId);
  TEntryGuard guard(folder);
  for (const Platform::TFolderEntry& entry : Platform::ListFiles(folder)) {
    if (!IsStorePhotoName(entry.Name) || entry.Name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!ContainsDevice(entry.Name, needle) || !guard.Accepts(entry)) continue;
    return Platform::JoinPath(folder, entry.Name);
  }
  return {};
}

std::string SaveAlarmPhoto(std::string_view photoData, const std::string& alarmId, const std::string& deviceId,
                           const std::string& mimetype, int64_t timestamp, const std::string& requestId) {
  TJsonWriter reply = StartReply("alarm_photo_save_response", requestId);
  try {
    if (photoData.empty() || alarmId.empty()) throw std::runtime_error("图片数据或警告ID不能为空");
    CheckDecodedImageSize(photoData);  // before the folder is made: nothing written
    const std::string folder = GetAlarmPhotoFolder();
    // A folder that cannot be made shows up as the file write's own failure.
    Platform::CreateDirectories(folder);
    const std::string fileName = BuildAlarmPhotoFileName(alarmId, deviceId, timestamp, mimetype);
    if (HoldsPathCharacters(alarmId) || HoldsPathCharacters(deviceId))
      throw std::runtime_error("警告ID和设备ID不能包含 \\、/ 或 :");
    const std::string filePath = Platform::JoinPath(folder, fileName);
    const TDecodedImage bytes = DecodeImageData(photoData);
    CheckStoreRoom(folder, fileName, bytes.size());
    // Written beside the target and renamed over it: an old photo survives a failed write.
    Platform::WriteFileReplacing(filePath, bytes.data(), bytes.size());

    reply.AddBool("ok", true)
        .AddBool("success", true)
        .AddString("filePath", filePath)
        .AddString("fileName", fileName)
        .AddString("message", "图片保存成功")
        .EndObject();
    PhotoLine("保存成功: ", filePath);
    return reply.Take();
  } catch (const std::exception& e) {
    PhotoLine("保存失败: ", e.what());
    return FailureReply(reply, e.what());
  }
}

std::string GetAlarmPhoto(const std::string& alarmId, const std::string& deviceId, const std::string& filePath,
                          const std::string& requestId) {
  TJsonWriter reply = StartReply("alarm_photo_get_response", requestId);
  try {
    std::string path;
    if (IsUsableStorePath(filePath, GetAlarmPhotoFolder()))
      path = filePath;
    else if (!alarmId.empty())
      path = FindAlarmPhoto(alarmId, deviceId);
    if (path.empty() || !Platform::FileExists(path)) throw std::runtime_error(kNotFound);

    const std::vector<uint8_t> bytes = Platform::ReadWholeFile(path);
    const std::string photoData = "data:image/jpeg;base64," + Base64Encode(bytes);
    reply.AddBool("ok", true)
        .AddBool("success", true)
        .AddString("photoData", photoData)
        .AddString("filePath", path)
        .AddString("fileName", Platform::ExtractFileName(path))
        .AddInt("fileSize", static_cast<int64_t>(bytes.size()))
        .EndObject();
    PhotoLine("读取成功: ", path);
    return reply.Take();
  } catch (const std::exception& e) {
    PhotoLine("读取失败: ", e.what());
    return FailureReply(reply, e.what());
  }
}

std::string ListAlarmPhotos(const std::string& deviceId, const std::string& requestId) {
  TJsonWriter reply = StartReply("alarm_photo_list_response", requestId);
  std::string prefix;  // the folder and a separator
  std::vector<Platform::TFolderEntry> files;
  size_t photos = 0;  // the photos gathered so far, moved to the front of files
  std::string error;
  try {
    const std::string folder = GetAlarmPhotoFolder();
    if (Platform::DirectoryExists(folder)) {
      prefix = Platform::JoinPath(folder, "");
      files = Platform::ListFiles(folder);
      const std::string needle = DeviceNeedle(deviceId);
      TEntryGuard guard(folder);
      for (size_t i = 0; i < files.size(); ++i) {
        const Platform::TFolderEntry& file = files[i];
        if (!IsStorePhotoName(file.Name) || !ContainsDevice(file.Name, needle) || !guard.Accepts(file)) continue;
        // A name that paths refuse fails the list with the joining's own message.
        if (Platform::HasInvalidPathChars(file.Name)) Platform::JoinPath(folder, file.Name);
        if (photos != i) files[photos] = std::move(files[i]);
        ++photos;
      }
    }
  } catch (const std::exception& e) {
    error = e.what();  // the photos gathered before the failure are still answered
  }
  files.resize(photos);

  size_t expected = 256;
  for (const Platform::TFolderEntry& file : files) expected += 2 * (prefix.size() + file.Name.size()) + 100;
  reply.Reserve(expected);
  if (error.empty())
    reply.AddBool("ok", true).AddBool("success", true);
  else
    reply.AddBool("ok", false).AddBool("success", false).AddString("error", error);
  reply.Key("photos").BeginArray();
  std::string path;
  for (const Platform::TFolderEntry& file : files) {
    path.assign(prefix).append(file.Name);
    WriteEntry(reply, file, path);
  }
  reply.EndArray().EndObject();
  if (error.empty())
    PhotoLine("列表: ", std::to_string(photos) + " 张图片");
  else
    PhotoLine("列表失败: ", error);
  return reply.Take();
}

std::string DeleteAlarmPhoto(const std::string& alarmId, const std::string& deviceId, const std::string& filePath,
                             const std::string& fileName, const std::string& requestId) {
  TJsonWriter reply = StartReply("alarm_photo_delete_response", requestId);
  try {
    const std::string folder = GetAlarmPhotoFolder();
    std::string path;
    if (IsUsableStorePath(filePath, folder)) {
      path = filePath;
    } else if (!fileName.empty() && IsPlainFileName(fileName)) {
      const std::string named = Platform::JoinPath(folder, fileName);
      if (IsUsableStorePath(named, folder)) path = named;
    }
    if (path.empty() && !alarmId.empty()) path = FindAlarmPhoto(alarmId, deviceId);
    if (path.empty() || !Platform::FileExists(path)) throw std::runtime_error(kNotPresent);

    Platform::DeleteFileAt(path);
    reply.AddBool("ok", true)
        .AddBool("success", true)
        .AddString("message", "图片删除成功")
        .AddString("deletedPath", path)
        .EndObject();
    PhotoLine("删除成功: ", path);
    return reply.Take();
  } catch (const std::exception& e) {
    PhotoLine("删除失败: ", e.what());
    return FailureReply(reply, e.what());
  }
}
