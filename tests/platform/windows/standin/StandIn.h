#pragma once
// A stand-in for the WebView2 runtime, for tests under Wine: the environment, the
// controller and its CoreWebView2, behaving as the runtime documents (completions and
// events through the caller's message loop, never inside a call; strings handed out
// in CoTaskMemAlloc'd memory; filters with '*' wildcards; responses read from their
// stream and headers as a browser reads them). It plays a scripted page and records
// what the host did, one line per event, in the file PELLOKIN_STANDIN_RECORD names.

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <string>
#include <tuple>

#include "platform/windows/webview/WebView2Com.h"

namespace StandIn {

using Microsoft::WRL::ComPtr;

// Appends "<tick count in ms> <text>" to the record.
void Record(const std::string& text);
std::string Narrow(const wchar_t* text);
std::wstring Wide(const std::string& text);
// A copy for the caller in CoTaskMemAlloc'd memory.
LPWSTR CoTaskCopy(const std::wstring& text);

// A string the host handed out in CoTaskMemAlloc'd memory, freed here.
struct TCoTaskText {
  LPWSTR Text = nullptr;
  TCoTaskText() = default;
  ~TCoTaskText() { CoTaskMemFree(Text); }
  TCoTaskText(const TCoTaskText&) = delete;
  TCoTaskText& operator=(const TCoTaskText&) = delete;
};

// Runs the work later on this thread, through its message loop.
void Post(std::function<void()> work, UINT delayMs = 0);

// '*' matches any run of characters.
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& text);

// Reference counting shared by the stand-in's objects.
template <class... TInterfaces>
class TObject : public TInterfaces... {
 public:
  virtual ~TObject() = default;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown)) *object = static_cast<IUnknown*>(static_cast<TFirst*>(this));
    ((iid == __uuidof(TInterfaces) ? (*object = static_cast<TInterfaces*>(this), 0) : 0), ...);
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  using TFirst = std::tuple_element_t<0, std::tuple<TInterfaces...>>;
  std::atomic<ULONG> FReferences{1};
};

template <class T, class... TArgs>
ComPtr<T> Make(TArgs&&... args) {
  ComPtr<T> made;
  made.Attach(new T(std::forward<TArgs>(args)...));
  return made;
}

// Creates an environment and reports it to the handler through the message loop.
HRESULT CreateEnvironment(const char* entryPoint, PCWSTR userDataFolder, IUnknown* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// (StandInRuntime.cpp) Reads the host's environment options as the runtime does, records
// them, and gives back the browser arguments.
std::wstring ReadEnvironmentOptions(IUnknown* options);
// The runtime hands the host the posted value's JSON.stringify, not the page's text:
// the JSON of the value that `json` stands for. False when it is no JSON at all.
bool ReserialiseJson(const std::wstring& json, std::wstring& out);

}  // namespace StandIn
