/*
 * Finds a raw data resource of the running executable by name and returns a view of its bytes in
 * the loaded image, without copying.
 */
#include "platform/Resources.h"

#include <windows.h>

#include "platform/windows/Utf16.h"

namespace Platform {

std::optional<std::span<const uint8_t>> FindRcDataResource(std::string_view name) {
  // The program's own module; resources of a loaded image need no freeing.
  const std::wstring wideName = Utf8ToWide(name);
  HRSRC info = FindResourceW(nullptr, wideName.c_str(), RT_RCDATA);
  if (info == nullptr) return std::nullopt;
  const DWORD size = SizeofResource(nullptr, info);
  // A size of zero gives an empty span, which callers can tell from nullopt for a resource not
  // found.
  if (size == 0) return std::span<const uint8_t>();
  HGLOBAL loaded = LoadResource(nullptr, info);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
}

}  // namespace Platform
