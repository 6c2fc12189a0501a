#pragma once
// The stand-in's settings, downloads and permission requests, with the runtime's
// documented defaults: developer tools, the default context menu, browser shortcuts,
// the status bar, zoom, autofill, pinch zoom, swipe navigation, the built-in error
// page and reputation checking all on; a download the host does not cancel is saved, a
// permission it leaves at DEFAULT is asked of the user. Every setting the host writes
// is recorded with whether the browser had been asked to navigate yet; as with the
// real runtime, a setting takes effect only from the next navigation on (#1049).
// PELLOKIN_STANDIN_SETTINGS_LEVEL (1 to 8) makes an older runtime without the later
// settings interfaces.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/windows/webview/WebView2ComLockdown.h"
#include "tests/platform/windows/standin/StandIn.h"

namespace StandIn {

class TSettings final : public ICoreWebView2Settings8 {
 public:
  // navigated: whether the browser's first Navigate has come.
  explicit TSettings(std::shared_ptr<const bool> navigated);
  virtual ~TSettings() = default;

  // The value in effect for the current document.
  bool Value(const std::string& name) const { return FEffective.at(name); }
  // A navigation: what was written takes effect.
  void TakeEffect() { FEffective = FValues; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

#define PELLOKIN_STANDIN_SETTING(Name)                                                        \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { return Get(#Name, value); } \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override { return Put(#Name, value); }
  PELLOKIN_STANDIN_SETTING(IsScriptEnabled)
  PELLOKIN_STANDIN_SETTING(IsWebMessageEnabled)
  PELLOKIN_STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
  PELLOKIN_STANDIN_SETTING(IsStatusBarEnabled)
  PELLOKIN_STANDIN_SETTING(AreDevToolsEnabled)
  PELLOKIN_STANDIN_SETTING(AreDefaultContextMenusEnabled)
  PELLOKIN_STANDIN_SETTING(AreHostObjectsAllowed)
  PELLOKIN_STANDIN_SETTING(IsZoomControlEnabled)
  PELLOKIN_STANDIN_SETTING(IsBuiltInErrorPageEnabled)
  PELLOKIN_STANDIN_SETTING(AreBrowserAcceleratorKeysEnabled)
  PELLOKIN_STANDIN_SETTING(IsPasswordAutosaveEnabled)
  PELLOKIN_STANDIN_SETTING(IsGeneralAutofillEnabled)
  PELLOKIN_STANDIN_SETTING(IsPinchZoomEnabled)
  PELLOKIN_STANDIN_SETTING(IsSwipeNavigationEnabled)
  PELLOKIN_STANDIN_SETTING(IsReputationCheckingRequired)
#undef PELLOKIN_STANDIN_SETTING
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* userAgent) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* items) override {
    if (items == nullptr) return E_POINTER;
    *items = COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS) override { return E_NOTIMPL; }

 private:
  HRESULT Get(const char* name, BOOL* value) const;
  HRESULT Put(const char* name, BOOL value);

  std::atomic<ULONG> FReferences{1};
  std::shared_ptr<const bool> FNavigated;
  std::map<std::string, bool> FValues;
  std::map<std::string, bool> FEffective;
};

class TDownloadOperation final : public TObject<ICoreWebView2DownloadOperation> {
 public:
  explicit TDownloadOperation(std::wstring uri) : FUri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler*,
                                                     EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(ICoreWebView2EstimatedEndTimeChangedEventHandler*,
                                                        EventRegistrationToken*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (uri == nullptr) return E_POINTER;
    *uri = CoTaskCopy(FUri);
    return S_OK;
  }

 private:
  std::wstring FUri;
};

class TDownloadArgs final : public TObject<ICoreWebView2DownloadStartingEventArgs> {
 public:
  explicit TDownloadArgs(std::wstring uri) : FOperation(Make<TDownloadOperation>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override {
    return FOperation.CopyTo(operation);
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return Out(cancel, FCancel); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return In(FCancel, cancel); }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override {
    if (path == nullptr) return E_POINTER;
    *path = CoTaskCopy(L"C:\\users\\user\\Downloads\\download");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override { return Out(handled, FHandled); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override { return In(FHandled, handled); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  bool Cancelled() const { return FCancel; }
  bool Handled() const { return FHandled; }

 private:
  static HRESULT Out(BOOL* to, BOOL value) {
    if (to == nullptr) return E_POINTER;
    *to = value;
    return S_OK;
  }
  static HRESULT In(BOOL& to, BOOL value) {
    to = value;
    return S_OK;
  }
  ComPtr<TDownloadOperation> FOperation;
  BOOL FCancel = FALSE;
  BOOL FHandled = FALSE;
};

class TPermissionArgs final : public TObject<ICoreWebView2PermissionRequestedEventArgs> {
 public:
  TPermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind) : FUri(std::move(uri)), FKind(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (uri == nullptr) return E_POINTER;
    *uri = CoTaskCopy(FUri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
    if (kind == nullptr) return E_POINTER;
    *kind = FKind;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
    if (state == nullptr) return E_POINTER;
    *state = FState;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    if (state < COREWEBVIEW2_PERMISSION_STATE_DEFAULT || state > COREWEBVIEW2_PERMISSION_STATE_DENY) return E_INVALIDARG;
    FState = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  COREWEBVIEW2_PERMISSION_STATE State() const { return FState; }

 private:
  std::wstring FUri;
  COREWEBVIEW2_PERMISSION_KIND FKind;
  COREWEBVIEW2_PERMISSION_STATE FState = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// Records every WEBVIEW2_* variable of the process environment: the real runtime
// reads its switches (browser arguments, a remote-debugging port) from them.
void RecordRuntimeSwitches();

// How far the runtime's interfaces of one family reach: the knob's value when it is
// set (PELLOKIN_STANDIN_SETTINGS_LEVEL, ..._WEBVIEW_LEVEL, ..._CONTROLLER_LEVEL), else
// the newest.
int InterfaceLevel(const char* knob, int newest);

}  // namespace StandIn
