/*
 * Writes or deletes one string value under the client-state key, in the hive passed in or in both.
 * Both public functions reach the key through OpenClientState, whose owning handle closes it on
 * every path out. Registering creates the key where it is missing, while unregistering only opens
 * it and leaves the key itself in place.
 */
#include "tests/e2e/windows/StandInRegistration.h"

#include <memory>
#include <string>
#include <type_traits>

#include "platform/windows/Utf16.h"
#include "platform/windows/webview/WebView2Runtime.h"

namespace TestSupport {

namespace {

using TKey = std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)>;

TKey OpenClientState(HKEY root, bool create) {
  HKEY key = nullptr;
  const REGSAM access = KEY_SET_VALUE | KEY_WOW64_32KEY;
  const LONG status = create ? RegCreateKeyExW(root, Platform::kRuntimeClientStateKey, 0, nullptr, 0, access, nullptr,
                                               &key, nullptr)
                             : RegOpenKeyExW(root, Platform::kRuntimeClientStateKey, 0, access, &key);
  // A failed open gives an empty pointer, for which the deleter is not run; both callers test for
  // it.
  return TKey(status == ERROR_SUCCESS ? key : nullptr, &RegCloseKey);
}

}  // namespace

bool RegisterStandInRuntime(HKEY root) {
  const TKey key = OpenClientState(root, true);
  if (!key) return false;
  const std::wstring folder = Platform::Utf8ToWide(PELLOKIN_STANDIN_RUNTIME_FOLDER);
  // The size is in bytes and counts the closing null: ten characters of two bytes each give 22.
  return RegSetValueExW(key.get(), Platform::kRuntimeFolderValue, 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(folder.c_str()),
                        static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void UnregisterStandInRuntime() {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    if (const TKey key = OpenClientState(root, false)) RegDeleteValueW(key.get(), Platform::kRuntimeFolderValue);
}

}  // namespace TestSupport
