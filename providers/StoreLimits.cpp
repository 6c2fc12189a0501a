/*
 * Counts what a folder holds and throws when one more file would pass the shared limits.
 * StoreLimits returns one static object by reference, so a changed limit applies from the next
 * check on.
 */
#include "providers/StoreLimits.h"

#include <stdexcept>

#include "platform/FileSystem.h"

namespace {

std::string SizeText(uint64_t bytes) {
  // Only whole multiples are shortened: 2^31 bytes read "2 GiB", while 1.5 GiB reads "1536 MiB".
  if (bytes != 0 && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes != 0 && bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " 字节";
}

}  // namespace

TStoreLimits& StoreLimits() {
  static TStoreLimits limits;
  return limits;
}

void CheckStoreRoom(const std::string& folder, const std::string& targetName, uint64_t newBytes) {
  uint64_t files = 0;
  uint64_t bytes = 0;
  if (Platform::DirectoryExists(folder)) {
    for (const Platform::TFolderEntry& entry : Platform::ListFiles(folder)) {
      if (!targetName.empty() && entry.Name == targetName) continue;  // replaced: its bytes go
      ++files;
      bytes += entry.Size;
    }
  }
  const TStoreLimits& limits = StoreLimits();
  // The file to be written counts as one more, so 49,999 others still pass a limit of 50,000. The
  // last test catches a sum that wraps past 64 bits and would look small.
  if (files + 1 > limits.MaxFiles || bytes + newBytes > limits.MaxBytes || bytes + newBytes < bytes)
    throw std::runtime_error("存储空间已满：每个文件夹最多保存 " + std::to_string(limits.MaxFiles) + " 个文件、共 " +
                             SizeText(limits.MaxBytes));
}
