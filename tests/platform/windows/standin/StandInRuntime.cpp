// What the stand-in models of the runtime itself, beyond the calls: its interface
// levels, the environment options it reads, the throttling of a page that is not
// visible, the controller's external drop, and the events at a navigation's end.
#include <cstdlib>
#include <cwchar>
#include <map>

#include "tests/platform/windows/standin/StandInStrict.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

class TSourceChangedArgs final : public TObject<ICoreWebView2SourceChangedEventArgs> {
 public:
  explicit TSourceChangedArgs(bool newDocument) : FNewDocument(newDocument) {}
  HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = FNewDocument ? TRUE : FALSE;
    return S_OK;
  }

 private:
  bool FNewDocument;
};

class TNavigationCompletedArgs final : public TObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  TNavigationCompletedArgs(bool success, UINT64 id) : FSuccess(success), FId(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = FSuccess ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
    if (status == nullptr) return E_POINTER;
    *status = FSuccess ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    if (id == nullptr) return E_POINTER;
    *id = FId;
    return S_OK;
  }

 private:
  bool FSuccess;
  UINT64 FId;
};

std::wstring TakeText(LPWSTR text) {
  std::wstring value = text ? text : L"";
  CoTaskMemFree(text);
  return value;
}

// Chromium's documented pace for the timers of a page that is not visible: aligned to
// whole seconds, and once the page has been hidden for five minutes, chained timers
// at most once a minute. PELLOKIN_STANDIN_INTENSIVE_AFTER_MS shortens the five minutes
// for tests; nothing else about the pace can be changed.
constexpr ULONGLONG kBackgroundAlignmentMs = 1000;
constexpr ULONGLONG kIntensiveAlignmentMs = 60000;

ULONGLONG IntensiveAfterMs() {
  const UINT knob = DelayFromEnvironment(L"PELLOKIN_STANDIN_INTENSIVE_AFTER_MS");
  return knob ? knob : 5 * 60 * 1000;
}

ULONGLONG AlignUp(ULONGLONG time, ULONGLONG step) { return (time + step - 1) / step * step; }

template <class THandler, class TArgs>
void RaiseTo(const std::map<int64_t, ComPtr<THandler>>& handlers, ICoreWebView2* sender, TArgs* args) {
  const auto copy = handlers;  // a handler may remove itself
  for (const auto& [token, handler] : copy) CallHost("event", [&] { handler->Invoke(sender, args); });
}

}  // namespace

int InterfaceLevel(const char* knob, int newest) {
  char text[8];
  const DWORD length = GetEnvironmentVariableA(knob, text, sizeof text);
  if (length == 0 || length >= sizeof text) return newest;
  return std::atoi(text);
}

std::wstring ReadEnvironmentOptions(IUnknown* given) {
  if (given == nullptr) {
    Record("environment-options none");
    return {};
  }
  // The runtime reads the options during the call, through their getters.
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  ComPtr<ICoreWebView2EnvironmentOptions2> options2;
  given->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions), reinterpret_cast<void**>(options.GetAddressOf()));
  given->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions2), reinterpret_cast<void**>(options2.GetAddressOf()));
  std::wstring arguments, language, target;
  BOOL exclusive = FALSE;
  if (options) {
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text))) arguments = TakeText(text);
    text = nullptr;
    if (SUCCEEDED(options->get_Language(&text))) language = TakeText(text);
    text = nullptr;
    if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text))) target = TakeText(text);
  }
  if (options2 && FAILED(options2->get_ExclusiveUserDataFolderAccess(&exclusive))) exclusive = FALSE;
  Record("environment-options language=" + Narrow(language.c_str()) + " exclusive=" + (exclusive ? "1" : "0") +
         " target=" + Narrow(target.c_str()) + " arguments=" + Narrow(arguments.c_str()));
  return arguments;
}

bool TEnvironment::HasArgument(const std::wstring& argument) const {
  size_t start = 0;
  while (start < FArguments.size()) {
    size_t end = FArguments.find(L' ', start);
    if (end == std::wstring::npos) end = FArguments.size();
    if (FArguments.compare(start, end - start, argument) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool TEnvironment::FeatureDisabled(const std::wstring& feature) const {
  const std::wstring key = L"--disable-features=";
  for (size_t at = FArguments.find(key); at != std::wstring::npos; at = FArguments.find(key, at + 1)) {
    size_t start = at + key.size();
    const size_t end = std::min(FArguments.find(L' ', start), FArguments.size());
    while (start < end) {
      size_t comma = std::min(FArguments.find(L',', start), end);
      if (FArguments.compare(start, comma - start, feature) == 0) return true;
      start = comma + 1;
    }
  }
  return false;
}

// ---- the controller's external drop

HRESULT STDMETHODCALLTYPE TWebView::get_AllowExternalDrop(BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = FAllowExternalDrop;
  return Usable();
}

HRESULT STDMETHODCALLTYPE TWebView::put_AllowExternalDrop(BOOL value) {
  if (FAILED(Usable())) return Usable();
  FAllowExternalDrop = value;
  Record(std::string("setting AllowExternalDrop ") + (value ? "1" : "0") +
         (*FNavigated ? " after-navigate" : " before-navigate"));
  return S_OK;
}

// ---- the end of a navigation

void TWebView::RaiseCommitted(bool newDocument, bool success, UINT64 navigationId) {
  if (!Alive()) return;
  ComPtr<TWebView> keep(this);
  if (success) {
    auto args = Make<TSourceChangedArgs>(newDocument);
    RaiseTo(FSourceChanged, static_cast<ICoreWebView2*>(this), args.Get());
  }
  if (!Alive()) return;
  auto completed = Make<TNavigationCompletedArgs>(success, navigationId);
  RaiseTo(FNavigationCompleted, static_cast<ICoreWebView2*>(this), completed.Get());
}

// ---- the page's timers

bool TWebView::PageHidden() const {
  if (!FVisible) return true;
  // Chromium's occlusion tracking counts a minimised or hidden window as hidden too.
  if (FEnvironment->HasArgument(L"--disable-backgrounding-occluded-windows")) return false;
  HWND root = GetAncestor(FParent, GA_ROOT);
  return root == nullptr || !IsWindowVisible(root) || IsIconic(root);
}

void TWebView::PageTimer(UINT everyMs) {
  if (!Alive() || everyMs == 0) return;
  Record("page-timer every=" + std::to_string(everyMs));
  TimerTick(everyMs, GetTickCount64() + everyMs);
}

// Schedules the tick due at `due` as the renderer would run it, and the next one from
// its run.
void TWebView::TimerTick(UINT everyMs, ULONGLONG due) {
  const ULONGLONG now = GetTickCount64();
  ULONGLONG at = due;
  if (PageHidden()) {
    if (FHiddenSince == 0) FHiddenSince = now;
    if (!FEnvironment->HasArgument(L"--disable-background-timer-throttling"))
      at = AlignUp(at, kBackgroundAlignmentMs);
    if (!FEnvironment->FeatureDisabled(L"IntensiveWakeUpThrottling") && now - FHiddenSince >= IntensiveAfterMs())
      at = AlignUp(at, kIntensiveAlignmentMs);
  } else {
    FHiddenSince = 0;
  }
  ComPtr<TWebView> self(this);
  Post([self, everyMs] {
    if (!self->Alive()) return;
    ++self->FTimerTicks;
    self->TimerTick(everyMs, GetTickCount64() + everyMs);
  }, static_cast<UINT>(at > now ? at - now : 1));
}

void TWebView::RecordTimerTicks() { Record("page-timer-ticks " + std::to_string(FTimerTicks)); }

}  // namespace StandIn
