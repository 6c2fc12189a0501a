#pragma once
// Finding the WebView2 runtime as the SDK's loader does: a WebView2Loader.dll beside
// the executable first, else the installed Evergreen runtime named in the registry.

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

// The registry key under HKLM and HKCU (32-bit view) whose value EBWebView names the
// installed runtime's version folder.
inline constexpr const wchar_t* kRuntimeClientStateKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr const wchar_t* kRuntimeFolderValue = L"EBWebView";
inline constexpr const wchar_t* kLoaderDllName = L"WebView2Loader.dll";
inline constexpr const wchar_t* kRuntimeDllBelowFolder = L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// A runtime entry point, ready to call: one of the two exports, with its DLL.
struct TRuntimeEntry {
  std::shared_ptr<TModule> Module;
  std::wstring DllPath;
  TCreateCoreWebView2EnvironmentWithOptions LoaderEntry = nullptr;     // WebView2Loader.dll
  TCreateWebViewEnvironmentWithOptionsInternal RuntimeEntry = nullptr;  // the installed runtime
};

// The installed runtime's version folder from the registry (HKLM, then HKCU); empty
// when neither names one.
std::wstring InstalledRuntimeFolder();

// Finds and loads the runtime's entry point. False with a plain explanation (what was
// looked for) when there is none.
bool LocateWebView2Runtime(TRuntimeEntry& entry, std::string& error);

// Starts creating the environment through the entry point; the handler is called later
// through the caller's message loop.
HRESULT StartEnvironment(const TRuntimeEntry& entry, const std::wstring& userDataFolder,
                         ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace Platform
