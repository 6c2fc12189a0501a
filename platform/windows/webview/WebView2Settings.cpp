// The browser's settings, as a table: a shipped build has no developer tools, no
// default context menu, no browser shortcuts (F5, Ctrl+P, Ctrl+F, zoom keys), no
// status bar, zoom, autofill, password saving, host objects, swipe navigation or
// built-in error page, sends nothing to reputation services and takes no files dropped
// on the window. Scripts, web messages and the page's own dialogs stay on.
#include <wrl/client.h>

#include <string>

#include "platform/DebugOutput.h"
#include "platform/windows/webview/WebView2Lockdown.h"

namespace Platform {

namespace {

using Microsoft::WRL::ComPtr;

template <class TSettings>
using TPut = HRESULT (STDMETHODCALLTYPE TSettings::*)(BOOL);

template <class TSettings>
struct TSetting {
  const char* Name;
  TPut<TSettings> Put;
  BOOL Value;
};

// Writes every setting of one interface; the first failure is the result.
template <class TSettings, size_t N>
HRESULT Write(TSettings* settings, const TSetting<TSettings> (&table)[N]) {
  HRESULT result = S_OK;
  for (const TSetting<TSettings>& setting : table) {
    const HRESULT written = (settings->*setting.Put)(setting.Value);
    if (FAILED(written)) {
      OutputDebugLine(std::string("[WEBVIEW] 浏览器设置写入失败：") + setting.Name);
      if (SUCCEEDED(result)) result = written;
    }
  }
  return result;
}

// The settings of a later interface; E_NOINTERFACE, traced, when the runtime lacks it.
template <class TSettings, size_t N>
HRESULT WriteIfPresent(IUnknown* base, const char* interfaceName, const TSetting<TSettings> (&table)[N]) {
  ComPtr<TSettings> settings;
  if (FAILED(base->QueryInterface(__uuidof(TSettings), reinterpret_cast<void**>(settings.GetAddressOf()))) ||
      !settings) {
    std::string names;
    for (const TSetting<TSettings>& setting : table) names += std::string(names.empty() ? "" : ", ") + setting.Name;
    OutputDebugLine(std::string("[WEBVIEW] 运行时没有 ") + interfaceName + "，未设置：" + names);
    return E_NOINTERFACE;
  }
  return Write(settings.Get(), table);
}

// The first failure counts; a developer build lets a later interface's go.
void Keep(HRESULT& result, HRESULT written, bool counts) {
  if (counts && SUCCEEDED(result) && FAILED(written)) result = written;
}

}  // namespace

HRESULT ApplyBrowserSettings(ICoreWebView2* core, bool developerTools) {
  if (core == nullptr) return E_POINTER;
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT result = core->get_Settings(&settings);
  if (SUCCEEDED(result) && !settings) result = E_POINTER;
  if (FAILED(result)) return result;

  const BOOL tools = developerTools ? TRUE : FALSE;
  using S = ICoreWebView2Settings;
  const TSetting<S> base[] = {
      {"AreDevToolsEnabled", &S::put_AreDevToolsEnabled, tools},
      {"AreDefaultContextMenusEnabled", &S::put_AreDefaultContextMenusEnabled, tools},
      {"IsStatusBarEnabled", &S::put_IsStatusBarEnabled, FALSE},
      {"IsZoomControlEnabled", &S::put_IsZoomControlEnabled, FALSE},
      {"AreHostObjectsAllowed", &S::put_AreHostObjectsAllowed, FALSE},
      {"IsScriptEnabled", &S::put_IsScriptEnabled, TRUE},
      {"IsWebMessageEnabled", &S::put_IsWebMessageEnabled, TRUE},
      {"AreDefaultScriptDialogsEnabled", &S::put_AreDefaultScriptDialogsEnabled, TRUE},
      {"IsBuiltInErrorPageEnabled", &S::put_IsBuiltInErrorPageEnabled, FALSE},
  };
  result = Write(settings.Get(), base);
  const bool strict = !developerTools;

  using S3 = ICoreWebView2Settings3;
  const TSetting<S3> third[] = {{"AreBrowserAcceleratorKeysEnabled", &S3::put_AreBrowserAcceleratorKeysEnabled, tools}};
  Keep(result, WriteIfPresent(settings.Get(), "ICoreWebView2Settings3", third), strict);
  using S4 = ICoreWebView2Settings4;
  const TSetting<S4> fourth[] = {{"IsPasswordAutosaveEnabled", &S4::put_IsPasswordAutosaveEnabled, FALSE},
                                 {"IsGeneralAutofillEnabled", &S4::put_IsGeneralAutofillEnabled, FALSE}};
  Keep(result, WriteIfPresent(settings.Get(), "ICoreWebView2Settings4", fourth), strict);
  using S5 = ICoreWebView2Settings5;
  const TSetting<S5> fifth[] = {{"IsPinchZoomEnabled", &S5::put_IsPinchZoomEnabled, FALSE}};
  Keep(result, WriteIfPresent(settings.Get(), "ICoreWebView2Settings5", fifth), strict);
  using S6 = ICoreWebView2Settings6;
  const TSetting<S6> sixth[] = {{"IsSwipeNavigationEnabled", &S6::put_IsSwipeNavigationEnabled, FALSE}};
  Keep(result, WriteIfPresent(settings.Get(), "ICoreWebView2Settings6", sixth), strict);
  // The origin is virtual: nothing of it should reach a reputation service.
  using S8 = ICoreWebView2Settings8;
  const TSetting<S8> eighth[] = {
      {"IsReputationCheckingRequired", &S8::put_IsReputationCheckingRequired, FALSE}};
  Keep(result, WriteIfPresent(settings.Get(), "ICoreWebView2Settings8", eighth), strict);
  return result;
}

HRESULT ApplyControllerSettings(ICoreWebView2Controller* controller, bool developerTools) {
  if (controller == nullptr) return E_POINTER;
  using C4 = ICoreWebView2Controller4;
  const TSetting<C4> fourth[] = {{"AllowExternalDrop", &C4::put_AllowExternalDrop, FALSE}};
  HRESULT result = S_OK;
  Keep(result, WriteIfPresent(controller, "ICoreWebView2Controller4", fourth), !developerTools);
  return result;
}

}  // namespace Platform
