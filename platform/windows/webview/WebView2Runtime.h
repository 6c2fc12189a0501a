#pragma once
// Finding the WebView2 runtime: an installed runtime named in the registry, per channel
// (stable, beta, dev, canary) the per-user install before the per-machine one. Only a
// build with developer tools takes a WebView2Loader.dll beside the executable first, as
// the platform's loader documents it. The runtime's own environment variables are
// never read.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/windows/webview/WebView2Com.h"

namespace Platform {

// A loaded DLL, released when the last holder goes (the runtime's own DLL is pinned
// for the life of the process all the same).
class TModule {
 public:
  explicit TModule(HMODULE handle) : FHandle(handle) {}
  ~TModule() {
    if (FHandle) FreeLibrary(FHandle);
  }
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;
  HMODULE Get() const { return FHandle; }

 private:
  HMODULE FHandle;
};

// The registry keys under HKCU and HKLM (32-bit view) whose value EBWebView names an
// installed runtime's version folder, one per channel in the order of the search.
struct TRuntimeChannel {
  const char* Name;
  const wchar_t* ClientStateKey;
};
inline constexpr TRuntimeChannel kRuntimeChannels[] = {
    {"stable", L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {"beta", L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
    {"dev", L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
    {"canary", L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
};
// The stable channel's key.
inline constexpr const wchar_t* kRuntimeClientStateKey = kRuntimeChannels[0].ClientStateKey;
inline constexpr const wchar_t* kRuntimeFolderValue = L"EBWebView";
inline constexpr const wchar_t* kLoaderDllName = L"WebView2Loader.dll";
inline constexpr const wchar_t* kRuntimeDllBelowFolder = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
// The oldest runtime the program works with; the version is the folder's own name.
// The first runtime with every interface the lockdown writes: Settings8
// (IsReputationCheckingRequired) came with SDK 1.0.1722.45, for runtime 112.0.1722.45;
// Settings3 to 6, ICoreWebView2_4, Controller4 and EnvironmentOptions2 are older.
inline constexpr const char* kMinimumRuntimeVersion = "112.0.1722.45";

// A runtime entry point, ready to call: one of the two exports, with its DLL.
struct TRuntimeEntry {
  std::shared_ptr<TModule> Module;
  std::wstring DllPath;
  TCreateCoreWebView2EnvironmentWithOptions LoaderEntry = nullptr;     // WebView2Loader.dll
  TCreateWebViewEnvironmentWithOptionsInternal RuntimeEntry = nullptr;  // the installed runtime
};

// The installed runtime's version folder: the first usable candidate of the search;
// empty when there is none. Each candidate passed over is written to the trace, and
// its reason to `skipped` when given.
std::wstring InstalledRuntimeFolder(std::string* skipped = nullptr);

// True when the folder's name is a version (four numbers) not below
// kMinimumRuntimeVersion.
bool IsSupportedRuntimeVersion(const std::wstring& folder);

// Finds and loads the runtime's entry point. False with a plain explanation (what was
// looked for) when there is none.
bool LocateWebView2Runtime(TRuntimeEntry& entry, std::string& error);

// Starts creating the environment through the entry point; the handler is called later
// through the caller's message loop.
HRESULT StartEnvironment(const TRuntimeEntry& entry, const std::wstring& userDataFolder,
                         ICoreWebView2EnvironmentOptions* options,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace Platform
