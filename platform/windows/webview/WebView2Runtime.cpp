#include "platform/windows/webview/WebView2Runtime.h"

#include <vector>

#include "platform/KnownFolders.h"
#include "platform/windows/SystemMessage.h"
#include "platform/windows/Utf16.h"

namespace Platform {

namespace {

class TRegistryKey {
 public:
  TRegistryKey() = default;
  ~TRegistryKey() {
    if (FKey) RegCloseKey(FKey);
  }
  TRegistryKey(const TRegistryKey&) = delete;
  TRegistryKey& operator=(const TRegistryKey&) = delete;
  bool Open(HKEY root, const wchar_t* path, REGSAM access) {
    return RegOpenKeyExW(root, path, 0, access, &FKey) == ERROR_SUCCESS;
  }
  HKEY Get() const { return FKey; }

 private:
  HKEY FKey = nullptr;
};

std::wstring ReadRuntimeFolder(HKEY root) {
  TRegistryKey key;
  if (!key.Open(root, kRuntimeClientStateKey, KEY_QUERY_VALUE | KEY_WOW64_32KEY)) return {};
  DWORD size = 0;
  if (RegGetValueW(key.Get(), nullptr, kRuntimeFolderValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size < sizeof(wchar_t))
    return {};
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(key.Get(), nullptr, kRuntimeFolderValue, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return {};
  std::wstring folder(text.data());
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Loads a DLL by its full path, its own folder first for what it depends on.
bool LoadByPath(const std::wstring& path, TRuntimeEntry& entry, std::string& error) {
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    error = "WebView2 Runtime cannot be loaded: " + WideToUtf8(path) + " (" + SystemErrorMessage(GetLastError()) + ")";
    return false;
  }
  // Once loaded, the runtime stays for the life of the process: its windows and
  // threads may outlive any one environment, and a later environment (after a lost
  // browser process) finds it as it was.
  HMODULE pinned = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &pinned);
  entry.Module = std::make_shared<TModule>(module);
  entry.DllPath = path;
  return true;
}

template <class TFunction>
TFunction Export(const TRuntimeEntry& entry, const char* name) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(entry.Module->Get(), name)));
}

}  // namespace

std::wstring InstalledRuntimeFolder() {
  std::wstring folder = ReadRuntimeFolder(HKEY_LOCAL_MACHINE);
  if (folder.empty()) folder = ReadRuntimeFolder(HKEY_CURRENT_USER);
  return folder;
}

bool LocateWebView2Runtime(TRuntimeEntry& entry, std::string& error) {
  entry = {};
  const std::wstring loaderPath = Utf8ToWide(GetExecutableFolder()) + L"\\" + kLoaderDllName;
  if (FileExists(loaderPath)) {
    if (!LoadByPath(loaderPath, entry, error)) return false;
    entry.LoaderEntry = Export<TCreateCoreWebView2EnvironmentWithOptions>(entry, kCreateCoreWebView2EnvironmentWithOptionsExport);
    if (entry.LoaderEntry == nullptr) {
      error = WideToUtf8(loaderPath) + " does not export " + kCreateCoreWebView2EnvironmentWithOptionsExport;
      entry = {};
      return false;
    }
    return true;
  }

  const std::wstring folder = InstalledRuntimeFolder();
  if (folder.empty()) {
    error = "WebView2 Runtime is not installed: no " + WideToUtf8(kLoaderDllName) + " beside the program, and no " +
            WideToUtf8(kRuntimeFolderValue) + " value under HKLM or HKCU\\" + WideToUtf8(kRuntimeClientStateKey) + ".";
    return false;
  }
  const std::wstring runtimePath = folder + kRuntimeDllBelowFolder;
  if (!FileExists(runtimePath)) {
    error = "WebView2 Runtime is not installed: " + WideToUtf8(runtimePath) + " is missing.";
    return false;
  }
  if (!LoadByPath(runtimePath, entry, error)) return false;
  entry.RuntimeEntry =
      Export<TCreateWebViewEnvironmentWithOptionsInternal>(entry, kCreateWebViewEnvironmentWithOptionsInternalExport);
  if (entry.RuntimeEntry == nullptr) {
    error = "WebView2 Runtime is not usable: " + WideToUtf8(runtimePath) + " does not export " +
            kCreateWebViewEnvironmentWithOptionsInternalExport + ".";
    entry = {};
    return false;
  }
  return true;
}

HRESULT StartEnvironment(const TRuntimeEntry& entry, const std::wstring& userDataFolder,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  const wchar_t* folder = userDataFolder.empty() ? nullptr : userDataFolder.c_str();
  if (entry.LoaderEntry) return entry.LoaderEntry(nullptr, folder, nullptr, handler);
  if (entry.RuntimeEntry) return entry.RuntimeEntry(true, 0, folder, nullptr, handler);
  return E_UNEXPECTED;
}

}  // namespace Platform
