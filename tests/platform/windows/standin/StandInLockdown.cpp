// The stand-in's settings, downloads, permission requests, frame navigations and the
// keys and right-click that reach the browser itself rather than the page.
#include "tests/platform/windows/standin/StandInLockdown.h"

#include <cctype>
#include <cstdlib>

#include "tests/platform/windows/standin/StandInArgs.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

// Calls every handler with the arguments; a handler may remove itself.
template <class THandler, class TArgs>
void RaiseTo(const std::map<int64_t, ComPtr<THandler>>& handlers, ICoreWebView2* sender, TArgs* args) {
  // The copy holds a reference to each handler, so one that removes itself neither breaks the loop
  // nor is freed during its own call. A handler removed by an earlier one is still called this
  // time.
  const auto copy = handlers;
  for (const auto& [token, handler] : copy) handler->Invoke(sender, args);
}

}  // namespace

// ---- settings

TSettings::TSettings(std::shared_ptr<const bool> navigated)
    : FNavigated(std::move(navigated)),
      FValues{{"IsScriptEnabled", true},
              {"IsWebMessageEnabled", true},
              {"AreDefaultScriptDialogsEnabled", true},
              {"IsStatusBarEnabled", true},
              {"AreDevToolsEnabled", true},
              {"AreDefaultContextMenusEnabled", true},
              {"AreHostObjectsAllowed", true},
              {"IsZoomControlEnabled", true},
              {"IsBuiltInErrorPageEnabled", true},
              {"AreBrowserAcceleratorKeysEnabled", true},
              {"IsPasswordAutosaveEnabled", false},
              {"IsGeneralAutofillEnabled", true},
              {"IsPinchZoomEnabled", true},
              {"IsSwipeNavigationEnabled", true},
              {"IsReputationCheckingRequired", true}},
      FEffective(FValues) {}

// Offers the settings interfaces up to a chosen level, so that tests can play an older runtime. At
// level 3, Settings to Settings3 are found and Settings4 gives E_NOINTERFACE.
HRESULT STDMETHODCALLTYPE TSettings::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const IID levels[] = {__uuidof(ICoreWebView2Settings),  __uuidof(ICoreWebView2Settings2),
                        __uuidof(ICoreWebView2Settings3), __uuidof(ICoreWebView2Settings4),
                        __uuidof(ICoreWebView2Settings5), __uuidof(ICoreWebView2Settings6),
                        __uuidof(ICoreWebView2Settings7), __uuidof(ICoreWebView2Settings8)};
  const int level = InterfaceLevel("PELLOKIN_STANDIN_SETTINGS_LEVEL", 8);
  bool known = iid == __uuidof(IUnknown);
  // The limit of 8 keeps the index inside the array when the level is set higher.
  for (int i = 0; i < 8 && i < level; ++i) known = known || iid == levels[i];
  // Each settings interface derives from the one before it, so the pointer to the newest serves
  // for all of the levels.
  if (!known) return E_NOINTERFACE;
  *object = static_cast<ICoreWebView2Settings8*>(this);
  AddRef();
  return S_OK;
}

// FValues.at throws for a name that the constructor does not list, so a new getter needs its
// default added there.
HRESULT TSettings::Get(const char* name, BOOL* value) const {
  if (value == nullptr) return E_POINTER;
  *value = FValues.at(name) ? TRUE : FALSE;
  return S_OK;
}

HRESULT TSettings::Put(const char* name, BOOL value) {
  // Changes FValues alone; FEffective keeps what it had.
  FValues[name] = value != FALSE;
  // Reads the flag shared with the page at the moment of the call, so the record shows on which
  // side of the navigation the host made the change.
  Record(std::string("setting ") + name + " " + (value ? "1" : "0") +
         (*FNavigated ? " after-navigate" : " before-navigate"));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TSettings::get_UserAgent(LPWSTR* userAgent) {
  if (userAgent == nullptr) return E_POINTER;
  *userAgent = CoTaskCopy(L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) stand-in");
  return S_OK;
}

void RecordRuntimeSwitches() {
  // The process's own environment block, as the runtime reads it (not the C library's copy).
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return;
  // The block is a run of null-terminated strings that ends with an empty one, so the step is the
  // entry's length plus its terminator. The prefix is compared without regard to case, as Windows
  // treats these names.
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
    if (_wcsnicmp(entry, L"WEBVIEW2_", 9) == 0) Record("runtime-switch " + Narrow(entry));
  FreeEnvironmentStringsW(block);
}

// ---- the browser's side

HRESULT STDMETHODCALLTYPE TWebView::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // One object plays both the browser and its controller, so a query on either reaches the other
  // and they share one reference count. The two levels are set separately: with the browser at 2
  // and the controller at 4, ICoreWebView2_3 is refused while ICoreWebView2Controller4 is found.
  const IID browser[] = {__uuidof(ICoreWebView2), __uuidof(ICoreWebView2_2), __uuidof(ICoreWebView2_3),
                         __uuidof(ICoreWebView2_4)};
  const IID controller[] = {__uuidof(ICoreWebView2Controller), __uuidof(ICoreWebView2Controller2),
                            __uuidof(ICoreWebView2Controller3), __uuidof(ICoreWebView2Controller4)};
  const int browserLevel = InterfaceLevel("PELLOKIN_STANDIN_WEBVIEW_LEVEL", 4);
  const int controllerLevel = InterfaceLevel("PELLOKIN_STANDIN_CONTROLLER_LEVEL", 4);
  for (int i = 0; i < 4; ++i) {
    if (iid == browser[i] && i < browserLevel) *object = static_cast<ICoreWebView2_4*>(this);
    if (iid == controller[i] && i < controllerLevel) *object = static_cast<ICoreWebView2Controller4*>(this);
  }
  // Both bases contain an IUnknown, so a direct cast would be ambiguous. COM also needs the same
  // IUnknown pointer for one object whichever interface was asked, so the path is fixed through
  // the controller.
  if (iid == __uuidof(IUnknown)) *object = static_cast<IUnknown*>(static_cast<ICoreWebView2Controller4*>(this));
  if (*object == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TWebView::get_Settings(ICoreWebView2Settings** settings) {
  if (settings == nullptr) return E_POINTER;
  *settings = nullptr;
  if (FAILED(Usable())) return Usable();
  // Made on first use and kept, so the host gets the same settings object each time. Attach takes
  // over the reference that the object is born with; the AddRef below is the caller's own.
  if (!FSettings) FSettings.Attach(new TSettings(FNavigated));
  *settings = FSettings.Get();
  FSettings->AddRef();
  return S_OK;
}

void TWebView::PageDownload(const std::wstring& uri) {
  if (!Alive()) return;
  auto args = Make<TDownloadArgs>(uri);
  // Keeps the page alive if a handler releases the host's last reference to it; the code below
  // still uses it. The other raising methods do the same.
  ComPtr<TWebView> keep(this);
  RaiseTo(FDownloadStarting, static_cast<ICoreWebView2*>(this), args.Get());
  // Cancelling outranks handling. A download that is neither cancelled nor handled is saved with
  // the browser's own bubble showing.
  if (args->Cancelled())
    Record("download-cancelled " + Narrow(uri.c_str()));
  else
    Record("download-saved " + Narrow(uri.c_str()) + (args->Handled() ? "" : " bubble-shown"));
}

void TWebView::PagePermission(COREWEBVIEW2_PERMISSION_KIND kind, const std::wstring& uri) {
  if (!Alive()) return;
  // An empty URI stands for the page's own document.
  auto args = Make<TPermissionArgs>(uri.empty() ? FDocument : uri, kind);
  ComPtr<TWebView> keep(this);
  RaiseTo(FPermissionRequested, static_cast<ICoreWebView2*>(this), args.Get());
  // When no handler decides, the state is neither deny nor allow, and the record shows that the
  // user would have been prompted.
  const char* answer = args->State() == COREWEBVIEW2_PERMISSION_STATE_DENY    ? "permission-denied "
                       : args->State() == COREWEBVIEW2_PERMISSION_STATE_ALLOW ? "permission-allowed "
                                                                              : "permission-prompt ";
  Record(answer + std::to_string(kind));
}

void TWebView::PageFrameNavigate(const std::wstring& uri) {
  if (!Alive()) return;
  // Shared by all pages in the module; the first frame navigation gets 1000001.
  static UINT64 frameNavigationId = 1000000;
  auto args = Make<TNavigationArgs>(uri, false, ++frameNavigationId);
  ComPtr<TWebView> keep(this);
  RaiseTo(FFrameNavigationStarting, static_cast<ICoreWebView2*>(this), args.Get());
  Record((args->Cancelled() ? "frame-navigation-cancelled " : "frame-navigation-allowed ") + Narrow(uri.c_str()));
  // A cancelled navigation makes no new document, so no scripts are recorded for it.
  if (args->Cancelled()) return;
  // Document-created scripts run in every frame's new document too, as the runtime runs them.
  for (size_t i = 0; i < FScriptsInPlace; ++i)
    Record("document-script-ran-in-frame " + Narrow(FDocumentScripts[i].substr(0, 60).c_str()));
}

// The browser's own keys, as the runtime documents them: developer tools need both
// AreDevToolsEnabled and the browser accelerator keys; reload, print, find and zoom
// need the accelerator keys.
void TWebView::PageKey(const std::string& key) {
  if (!Alive()) return;
  ComPtr<ICoreWebView2Settings> settings;
  // Called to make sure that FSettings exists, since a host that never asked for the settings has
  // not caused them to be made. The local pointer gives its reference back on return.
  get_Settings(&settings);
  const bool accelerators = FSettings->Value("AreBrowserAcceleratorKeysEnabled");
  std::string lower;
  // The cast to unsigned char matters because tolower is undefined for negative values. The
  // lower-case copy is for comparing; the record keeps the key as it was given.
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "f12" || lower == "ctrl+shift+i" || lower == "ctrl+shift+c" || lower == "ctrl+shift+j") {
    Record(accelerators && FSettings->Value("AreDevToolsEnabled") ? "devtools-opened " + key : "key-ignored " + key);
  } else if (lower == "f5" || lower == "ctrl+r") {
    if (!accelerators) {
      Record("key-ignored " + key);
      return;
    }
    Record("key-reload " + key);
    // Comes after the record, so the key stands before whatever the reload itself records.
    Reload();
  } else if (lower == "ctrl+p" || lower == "ctrl+f" || lower == "ctrl+plus" || lower == "ctrl+minus") {
    Record((accelerators ? "key-browser-feature " : "key-ignored ") + key);
  } else {
    // Keys not listed above, such as Ctrl+C, do not depend on the accelerator setting.
    Record("key-to-page " + key);
  }
}

void TWebView::PageContextMenu() {
  if (!Alive()) return;
  ComPtr<ICoreWebView2Settings> settings;
  get_Settings(&settings);
  // Opens no menu: the record of what the browser would have done is the whole effect.
  Record(FSettings->Value("AreDefaultContextMenusEnabled") ? "context-menu-opened" : "context-menu-suppressed");
}

}  // namespace StandIn
