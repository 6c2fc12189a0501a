// The environment's options object (WebView2Options.h). The runtime reads it during
// the call that creates the environment, through its getters, and frees the strings
// it was given.
#include "platform/windows/webview/WebView2Options.h"

#include <atomic>

#include "platform/windows/Utf16.h"
#include "platform/windows/webview/WebView2Runtime.h"

namespace Platform {

namespace {

// The copy takes the terminator along: "zh-CN" is 5 characters, so 6 wchar_t, 12 bytes, are
// allocated. The block must come from CoTaskMemAlloc because the caller frees it with
// CoTaskMemFree; an empty text still yields a block holding just the terminator.
HRESULT CopyOut(const std::wstring& text, LPWSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  // The caller's pointer is already null here, so a failed getter leaves nothing to free.
  if (*value == nullptr) return E_OUTOFMEMORY;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, *value);
  return S_OK;
}

HRESULT CopyOut(BOOL flag, BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = flag;
  return S_OK;
}

// Both interfaces derive from IUnknown separately; the one set of overrides below serves both, so
// they share a single reference count.
class TEnvironmentOptions final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions2 {
 public:
  explicit TEnvironmentOptions(std::wstring language) : FLanguage(std::move(language)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // COM identity needs the same pointer for every IUnknown query, whichever interface it is
    // asked through, so IUnknown is always answered with the first base.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(ICoreWebView2EnvironmentOptions))
      *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    else if (iid == __uuidof(ICoreWebView2EnvironmentOptions2))
      *object = static_cast<ICoreWebView2EnvironmentOptions2*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return CopyOut(FArguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null pointer is stored as empty text, since a std::wstring cannot be assigned from null.
    FArguments = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return CopyOut(FLanguage, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    FLanguage = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return CopyOut(FTargetVersion, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    FTargetVersion = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return CopyOut(FALSE, allow);  // the page signs in with the program's own credentials only
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    // The getter's answer is fixed, so only FALSE is accepted and nothing is stored.
    return allow ? E_INVALIDARG : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override { return CopyOut(TRUE, value); }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override {
    return value ? S_OK : E_INVALIDARG;
  }

 private:
  // Private, so that the object can only live on the heap and end through Release.
  ~TEnvironmentOptions() = default;
  // Starts at 1, the creator's own reference.
  std::atomic<ULONG> FReferences{1};
  std::wstring FArguments = kBackgroundBrowserArguments;
  std::wstring FLanguage;
  // The loader then picks no runtime older than the one the lockdown needs.
  std::wstring FTargetVersion = Utf8ToWide(kMinimumRuntimeVersion);
};

}  // namespace

Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> MakeEnvironmentOptions(const std::string& language) {
  Microsoft::WRL::ComPtr<ICoreWebView2EnvironmentOptions> options;
  // Attach takes over that first reference without an AddRef; a plain assignment would raise the
  // count to 2 and the object would never be freed.
  options.Attach(new TEnvironmentOptions(Utf8ToWide(language)));
  return options;
}

}  // namespace Platform
