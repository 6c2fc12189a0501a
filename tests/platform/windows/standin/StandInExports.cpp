// The stand-in's entry point: the installed runtime's export in
// EmbeddedBrowserWebView.dll, the SDK loader's in WebView2Loader.dll (the same code,
// built twice).
#include "tests/platform/windows/standin/StandInStrict.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

std::string ModulePath() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModulePath), &module);
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return length ? Narrow(path) : std::string();
}

}  // namespace

HRESULT CreateEnvironment(const char* entryPoint, PCWSTR userDataFolder, IUnknown* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  // The runtime works only on a thread that is a single-threaded apartment already.
  const HRESULT probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(probe)) CoUninitialize();
  Record(std::string("environment-requested entry=") + entryPoint + " dll=" + ModulePath() +
         " folder=" + Narrow(userDataFolder) + " apartment=" + (probe == S_FALSE ? "sta" : "none"));
  RecordRuntimeSwitches();
  const std::wstring arguments = ReadEnvironmentOptions(options);
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
  // PELLOKIN_STANDIN_ENVIRONMENT_FAILS: the runtime reports a failure instead.
  const bool fails = GetEnvironmentVariableW(L"PELLOKIN_STANDIN_ENVIRONMENT_FAILS", nullptr, 0) > 0;
  const std::wstring folder = userDataFolder ? userDataFolder : L"";
  Post([held, fails, arguments, folder] {
    if (fails) {
      Record("environment-failed");
      CallHost("environment-completed", [&] { held->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr); });
      return;
    }
    std::shared_ptr<TBrowserProcess> browser;
    if (const HRESULT refused = BrowserForNewEnvironment(folder, browser); FAILED(refused)) {
      // A browser of an earlier run still holds the folder.
      Record("environment-failed busy");
      CallHost("environment-completed", [&] { held->Invoke(refused, nullptr); });
      return;
    }
    auto environment = Make<TEnvironment>(browser, arguments);
    Record("environment-created");
    CallHost("environment-completed", [&] { held->Invoke(S_OK, environment.Get()); });
  }, DelayFromEnvironment(L"PELLOKIN_STANDIN_ENVIRONMENT_DELAY_MS"));
  return S_OK;
}

}  // namespace StandIn

// For tests that drive the page themselves: one step of the script language, at once.
extern "C" __declspec(dllexport) void PellokinStandInStep(const char* line) { StandIn::PlayStep(line ? line : ""); }

#if defined(PELLOKIN_STANDIN_LOADER)
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  return StandIn::CreateEnvironment("CreateCoreWebView2EnvironmentWithOptions", userDataFolder, options, handler);
}
#else
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool, int runtimeType, PCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (runtimeType != 0) return E_INVALIDARG;
  return StandIn::CreateEnvironment("CreateWebViewEnvironmentWithOptionsInternal", userDataFolder, options, handler);
}
#endif
