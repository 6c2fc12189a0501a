/*
 * Turns a registry value, or a loader DLL beside a developer build, into a loaded library with one
 * callable export, then starts an environment through it. LocateWebView2Runtime comes first: on
 * success exactly one of the entry's two function pointers is set, and StartEnvironment chooses
 * its call by that. InstalledRuntimeFolder feeds it a folder whose DLL exists and whose name is a
 * new enough version. On failure the entry holds no pointer and the error text says why.
 */
#include "platform/windows/webview/WebView2Runtime.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/DeveloperTools.h"
#include "platform/KnownFolders.h"
#include "platform/windows/SystemMessage.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/webview/WebView2ComLockdown.h"

namespace Platform {

namespace {

// Closes its key on each return path of ReadRuntimeFolder. Open once per object: a second
// successful Open would replace FKey without closing the first handle.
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

std::wstring ReadRuntimeFolder(HKEY root, const wchar_t* clientStateKey) {
  TRegistryKey key;
  // A 64-bit process would otherwise read the 64-bit view of HKLM\SOFTWARE, while these keys sit
  // in the 32-bit one.
  if (!key.Open(root, clientStateKey, KEY_QUERY_VALUE | KEY_WOW64_32KEY)) return {};
  DWORD size = 0;
  // With no buffer this call only asks for the size in bytes. A missing value, like a missing key,
  // gives an empty folder, which the search skips without a reason.
  if (RegGetValueW(key.Get(), nullptr, kRuntimeFolderValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size < sizeof(wchar_t))
    return {};
  // One spare character: a reported 10 bytes gives 6 characters and a size of 12. Should the value
  // outgrow that between the two calls, the second fails and the folder is empty.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(key.Get(), nullptr, kRuntimeFolderValue, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
    return {};
  // The pointer form stops at the first null, leaving the padding out. Trailing separators then
  // go, since the version check reads what follows the last one and would find nothing there.
  std::wstring folder(text.data());
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

using TVersion = std::array<unsigned long, 4>;

// "a.b.c.d", four numbers of digits only.
std::optional<TVersion> ParseVersion(const std::wstring& text) {
  TVersion version{};
  size_t part = 0, start = 0;
  for (;;) {
    const size_t end = text.find(L'.', start);
    const std::wstring number = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // The part count is tested before the write, so a fifth number cannot run past the array. Nine
    // digits at most keep the value to 999999999, within a 32-bit unsigned long, so std::stoul
    // cannot throw.
    if (part == version.size() || number.empty() || number.size() > 9 ||
        number.find_first_not_of(L"0123456789") != std::wstring::npos)
      return std::nullopt;
    version[part++] = std::stoul(number);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  // Too few numbers are refused as well: "112.0" leaves the loop with part at 2.
  if (part != version.size()) return std::nullopt;
  return version;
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

// Null when the DLL lacks the export; LocateWebView2Runtime tests for that after each use.
template <class TFunction>
TFunction Export(const TRuntimeEntry& entry, const char* name) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(entry.Module->Get(), name)));
}

}  // namespace

bool IsSupportedRuntimeVersion(const std::wstring& folder) {
  const size_t slash = folder.find_last_of(L"\\/");
  const auto version = ParseVersion(slash == std::wstring::npos ? folder : folder.substr(slash + 1));
  // std::array compares number by number from the left, so 112.0.1722.100 passes against
  // 112.0.1722.45, which a text comparison would refuse. The constant must stay in four-number
  // form, as its parse is dereferenced directly.
  return version && *version >= *ParseVersion(Utf8ToWide(kMinimumRuntimeVersion));
}

std::wstring InstalledRuntimeFolder(std::string* skipped) {
  // Channel outranks install scope: a per-machine stable runtime is tried before a per-user beta.
  for (const TRuntimeChannel& channel : kRuntimeChannels) {
    for (const auto& [root, rootName] : {std::pair{HKEY_CURRENT_USER, "HKCU"}, std::pair{HKEY_LOCAL_MACHINE, "HKLM"}}) {
      const std::wstring folder = ReadRuntimeFolder(root, channel.ClientStateKey);
      if (folder.empty()) continue;
      std::string reason;
      if (!FileExists(folder + kRuntimeDllBelowFolder))
        reason = WideToUtf8(folder + kRuntimeDllBelowFolder) + " is missing.";
      else if (!IsSupportedRuntimeVersion(folder))
        reason = WideToUtf8(folder) + " is not version " + kMinimumRuntimeVersion + " or later.";
      else
        return folder;
      OutputDebugLine(std::string("WebView2 Runtime (") + channel.Name + ", " + rootName + ") passed over: " + reason);
      // Only the first reason is kept, that of the most preferred candidate, so the caller's
      // string must start out empty.
      if (skipped != nullptr && skipped->empty()) *skipped = reason;
    }
  }
  return {};
}

bool LocateWebView2Runtime(TRuntimeEntry& entry, std::string& error) {
  entry = {};
  // A loader DLL beside the program is a developer's convenience: in a shipped build a
  // file of that name, dropped there by anyone, would run inside the program.
  const bool loaderBeside = DeveloperToolsBuilt();
  const std::wstring loaderPath = Utf8ToWide(GetExecutableFolder()) + L"\\" + kLoaderDllName;
  if (loaderBeside && FileExists(loaderPath)) {
    // A loader that is present but fails ends the search; the installed runtime is not tried in
    // its place.
    if (!LoadByPath(loaderPath, entry, error)) return false;
    entry.LoaderEntry = Export<TCreateCoreWebView2EnvironmentWithOptions>(entry, kCreateCoreWebView2EnvironmentWithOptionsExport);
    if (entry.LoaderEntry == nullptr) {
      error = WideToUtf8(loaderPath) + " does not export " + kCreateCoreWebView2EnvironmentWithOptionsExport;
      entry = {};
      return false;
    }
    return true;
  }

  std::string skipped;
  const std::wstring folder = InstalledRuntimeFolder(&skipped);
  // A reason means some folder was registered but unusable; without one, no key gave a folder at
  // all, and the next message lists where the search looked.
  if (folder.empty() && !skipped.empty()) {
    error = "WebView2 Runtime is not installed: " + skipped;
    return false;
  }
  if (folder.empty()) {
    error = "WebView2 Runtime is not installed: " +
            (loaderBeside ? "no " + WideToUtf8(kLoaderDllName) + " beside the program, and " : std::string()) + "no " +
            WideToUtf8(kRuntimeFolderValue) + " value under HKCU or HKLM\\" + WideToUtf8(kRuntimeClientStateKey) +
            " or the keys of the beta, dev and canary channels.";
    return false;
  }
  const std::wstring runtimePath = folder + kRuntimeDllBelowFolder;
  if (!LoadByPath(runtimePath, entry, error)) return false;
  entry.RuntimeEntry =
      Export<TCreateWebViewEnvironmentWithOptionsInternal>(entry, kCreateWebViewEnvironmentWithOptionsInternalExport);
  if (entry.RuntimeEntry == nullptr) {
    error = "WebView2 Runtime is not usable: " + WideToUtf8(runtimePath) + " does not export " +
            kCreateWebViewEnvironmentWithOptionsInternalExport + ".";
    // Drops the module and path too, so a failed call leaves nothing half filled.
    entry = {};
    return false;
  }
  return true;
}

HRESULT StartEnvironment(const TRuntimeEntry& entry, const std::wstring& userDataFolder,
                         ICoreWebView2EnvironmentOptions* options,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  const wchar_t* folder = userDataFolder.empty() ? nullptr : userDataFolder.c_str();
  // The null first argument names no browser folder, so the loader searches for an installed
  // runtime itself.
  if (entry.LoaderEntry) return entry.LoaderEntry(nullptr, folder, options, handler);
  if (entry.RuntimeEntry) return entry.RuntimeEntry(true, 0, folder, options, handler);
  // Reached with an entry that was never filled; the handler is then not called.
  return E_UNEXPECTED;
}

}  // namespace Platform
