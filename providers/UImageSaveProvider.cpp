#include "providers/UImageSaveProvider.h"

#include <exception>
#include <stdexcept>

#include "bridge/UJsonWriter.h"
#include "common/DateFormat.h"
#include "common/TextUtil.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "providers/ImageData.h"
#include "providers/StoreLimits.h"

namespace {

constexpr char kDefaultAlbum[] = "Screenshots";
constexpr int kMaxNameCounter = 10000;

// The page may write album paths with either separator, as it would on Windows.
std::string AlbumWithSystemSeparators(std::string album) {
  for (char& c : album)
    if (c == '/' || c == '\\') c = Platform::PathDelimiter();
  return album;
}

bool IsPlainFileName(std::string_view name) {
  return name.find_first_of("\\/:") == std::string_view::npos && name != "." && name != "..";
}

// A name given by the page must end in a picture's extension: a file such as
// desktop.ini, x.url or x.lnk in a picture folder makes Windows Explorer act on it
// (fetch its icon from another machine, with the user's credentials).
bool HasPictureExtension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = LowerAscii(name.substr(dot));
  for (const char* known : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
    if (extension == known) return true;
  return false;
}

// The album folder, normalised, strictly inside the Pictures folder.
std::string ResolveAlbumFolder(const std::string& picturesFolder, const std::string& album) {
  const std::string joined = Platform::JoinPath(picturesFolder, AlbumWithSystemSeparators(album));
  if (Platform::IsRootedPath(album) || album.find(':') != std::string::npos ||
      !Platform::IsPathInsideFolder(joined, picturesFolder))
    throw std::runtime_error("相册名称无效：相册目录必须位于图片文件夹之内");
  return Platform::NormalizePath(joined);
}

// A name made from the time never replaces a file (two saves in one second would):
// the first free one of stem.png, stem_2.png, stem_3.png, ...
std::string WriteUnderFreeName(const std::string& folder, const std::string& stem, const TDecodedImage& bytes) {
  for (int counter = 1; counter <= kMaxNameCounter; ++counter) {
    const std::string name = counter == 1 ? stem + ".png" : stem + "_" + std::to_string(counter) + ".png";
    const std::string path = Platform::JoinPath(folder, name);
    if (Platform::WriteNewFile(path, bytes.data(), bytes.size())) return path;
  }
  throw std::runtime_error("无法生成不重复的文件名：相册中同名文件过多");
}

}  // namespace

std::string GetPicturesFolder() {
  using Platform::TKnownFolder;
  if (auto pictures = Platform::GetKnownFolder(TKnownFolder::Pictures)) return *pictures;
  if (auto roaming = Platform::GetKnownFolder(TKnownFolder::RoamingAppData)) {
    try {
      return Platform::JoinPath(*roaming, "Pictures");
    } catch (const Platform::EFileError&) {
    }
  }
  return "Pictures";
}

std::string SaveScreenshot(std::string_view imageData, const std::string& fileName, const std::string& albumName,
                           const std::string& requestId) {
  TJsonWriter reply;
  reply.BeginObject().AddString("type", "image_save_response").AddString("requestId", requestId);
  try {
    if (imageData.empty()) throw std::runtime_error("图片数据不能为空");
    CheckDecodedImageSize(imageData);  // before the album folder is made: nothing written

    std::string album = Trim(albumName);
    if (album.empty()) album = kDefaultAlbum;
    const std::string name = Trim(fileName);
    // Without a name, the file is named after the time, read once, here.
    const std::string stem = name.empty() ? "image_" + FormatCompactDateTime(Platform::LocalNow()) : std::string();

    if (!name.empty() && !HasPictureExtension(name))
      throw std::runtime_error("文件名无效：扩展名必须是 .png、.jpg、.jpeg、.gif、.webp 或 .bmp");
    const std::string albumFolder = ResolveAlbumFolder(GetPicturesFolder(), album);
    // A folder that cannot be made shows up as the file write's own failure.
    Platform::CreateDirectories(albumFolder);

    // The page's own name: one file of that name, which the save replaces.
    std::string filePath;
    if (!name.empty()) {
      if (!IsPlainFileName(name)) throw std::runtime_error("文件名无效：必须是不含路径的文件名");
      filePath = Platform::JoinPath(albumFolder, name);
    }

    const TDecodedImage bytes = DecodeImageData(imageData);
    CheckStoreRoom(albumFolder, name, bytes.size());
    if (filePath.empty())
      filePath = WriteUnderFreeName(albumFolder, stem, bytes);
    else
      Platform::WriteFileReplacing(filePath, bytes.data(), bytes.size());

    reply.AddBool("ok", true)
        .AddBool("success", true)
        .AddString("filePath", filePath)
        .AddString("message", "图片已保存到 " + albumFolder);
    Platform::OutputDebugLine("[IMAGE_SAVE] 保存成功: " + filePath);
  } catch (const std::exception& e) {
    reply.AddBool("ok", false).AddBool("success", false).AddString("error", e.what());
    Platform::OutputDebugLine(std::string("[IMAGE_SAVE] 保存失败: ") + e.what());
  }
  reply.EndObject();
  return reply.Take();
}
