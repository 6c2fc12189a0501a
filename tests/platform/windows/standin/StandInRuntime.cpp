// What the stand-in models of the runtime itself, beyond the calls: its interface
// levels, the environment options it reads, the throttling of a page that is not
// visible, the controller's external drop, the events at a navigation's end, and the
// posted value's JSON as the runtime writes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <vector>

#include "tests/platform/windows/standin/StandInStrict.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

// Event arguments for one raise of SourceChanged. The flag is fixed at construction, so all
// handlers of that raise read the same answer.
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

// Event arguments for the end of one navigation. The id is whatever the caller of RaiseCommitted
// passed, which lets a host match the completion to the navigation it belongs to.
class TNavigationCompletedArgs final : public TObject<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  TNavigationCompletedArgs(bool success, UINT64 id) : FSuccess(success), FId(id) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    if (value == nullptr) return E_POINTER;
    *value = FSuccess ? TRUE : FALSE;
    return S_OK;
  }
  // Only two outcomes exist here: a success reports UNKNOWN, and a failure of whatever cause
  // reports OPERATION_CANCELED. A test cannot tell kinds of failure apart by this status.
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

// Takes ownership of a string that a COM getter allocated: copies it, then frees it with the COM
// task allocator. Null gives an empty string, and CoTaskMemFree accepts null. The caller must not
// use the pointer afterwards.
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

// A knob of 0 counts as not set and gives the full 300000 ms, so the intensive pace cannot be made
// to start at once; the shortest wait is 1 ms.
ULONGLONG IntensiveAfterMs() {
  const UINT knob = DelayFromEnvironment(L"PELLOKIN_STANDIN_INTENSIVE_AFTER_MS");
  return knob ? knob : 5 * 60 * 1000;
}

// Rounds up to the next multiple of step and leaves exact multiples alone: with step 1000, 12345
// becomes 13000 and 13000 stays 13000. The step must not be 0.
ULONGLONG AlignUp(ULONGLONG time, ULONGLONG step) { return (time + step - 1) / step * step; }

// Calls the registered handlers in ascending order of token, the order of the map.
template <class THandler, class TArgs>
void RaiseTo(const std::map<int64_t, ComPtr<THandler>>& handlers, ICoreWebView2* sender, TArgs* args) {
  // The copy also holds a reference to each handler, so one that is removed during the round stays
  // alive and is still called in this round; one added during it waits for the next event.
  const auto copy = handlers;  // a handler may remove itself
  for (const auto& [token, handler] : copy) CallHost("event", [&] { handler->Invoke(sender, args); });
}

}  // namespace

// The buffer takes a value of up to seven characters; an empty or longer one falls back to newest.
// The number is not limited to newest, and text that is no number gives 0 through atoi.
int InterfaceLevel(const char* knob, int newest) {
  char text[8];
  const DWORD length = GetEnvironmentVariableA(knob, text, sizeof text);
  if (length == 0 || length >= sizeof text) return newest;
  return std::atoi(text);
}

// Records what the host asked for and returns the extra browser arguments, the text format that
// HasArgument and FeatureDisabled search. Null options are allowed and give no arguments.
std::wstring ReadEnvironmentOptions(IUnknown* given) {
  if (given == nullptr) {
    Record("environment-options none");
    return {};
  }
  // The runtime reads the options during the call, through their getters.
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  ComPtr<ICoreWebView2EnvironmentOptions2> options2;
  // The results of both queries are ignored on purpose of the pointers: an interface the host's
  // object lacks leaves its pointer null, and the checks below then keep the defaults.
  given->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions), reinterpret_cast<void**>(options.GetAddressOf()));
  given->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions2), reinterpret_cast<void**>(options2.GetAddressOf()));
  std::wstring arguments, language, target;
  BOOL exclusive = FALSE;
  if (options) {
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text))) arguments = TakeText(text);
    // Cleared before each getter because TakeText has freed the previous string. A getter that
    // succeeds without writing would otherwise have the old pointer freed twice.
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

// Compares whole blank-separated arguments, so a longer argument that merely begins with the
// wanted one does not match. Quotes get no special treatment, and case matters.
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

// Looks through the comma-separated list of each --disable-features= in the arguments. For
// "--disable-features=A,B" the list starts 19 characters after the switch; A is compared up to the
// comma, then B up to the end. Names must match in full.
bool TEnvironment::FeatureDisabled(const std::wstring& feature) const {
  const std::wstring key = L"--disable-features=";
  for (size_t at = FArguments.find(key); at != std::wstring::npos; at = FArguments.find(key, at + 1)) {
    size_t start = at + key.size();
    // find gives npos when no blank follows; the minimum turns that into the end of the text. The
    // comma search below is bounded by end in the same way, so a list never runs into the next
    // argument.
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

// The value is stored at once, unlike those in TSettings, which wait for a navigation. The record
// says whether it was written before the first one, so a test can check the order.
HRESULT STDMETHODCALLTYPE TWebView::put_AllowExternalDrop(BOOL value) {
  if (FAILED(Usable())) return Usable();
  FAllowExternalDrop = value;
  Record(std::string("setting AllowExternalDrop ") + (value ? "1" : "0") +
         (*FNavigated ? " after-navigate" : " before-navigate"));
  return S_OK;
}

// ---- the end of a navigation

void TWebView::RaiseCommitted(bool newDocument, bool success, UINT64 navigationId) {
  // Order matters: SourceChanged comes before NavigationCompleted, and a failed navigation raises
  // only the latter.
  if (!Alive()) return;
  // A handler may drop the host's last reference to the view; this one keeps the object valid
  // until the method returns.
  ComPtr<TWebView> keep(this);
  if (success) {
    auto args = Make<TSourceChangedArgs>(newDocument);
    RaiseTo(FSourceChanged, static_cast<ICoreWebView2*>(this), args.Get());
  }
  // A SourceChanged handler may have closed the view, in which case the completion is not raised.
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
  // A missing root window, as when the parent is already destroyed, counts as hidden.
  return root == nullptr || !IsWindowVisible(root) || IsIconic(root);
}

void TWebView::PageTimer(UINT everyMs) {
  // An interval of 0 is ignored, so no timer starts and nothing is recorded.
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
    // Hidden time runs from the first tick scheduled while hidden, not from the moment of hiding.
    // A tick scheduled while visible resets it to 0, which stands for not hidden.
    if (FHiddenSince == 0) FHiddenSince = now;
    if (!FEnvironment->HasArgument(L"--disable-background-timer-throttling"))
      at = AlignUp(at, kBackgroundAlignmentMs);
    // The two alignments add up: a tick due at 61200 moves to 62000 and then to 120000. The pace
    // is chosen when a tick is scheduled, so a page shown again still waits for the tick already
    // pending.
    if (!FEnvironment->FeatureDisabled(L"IntensiveWakeUpThrottling") && now - FHiddenSince >= IntensiveAfterMs())
      at = AlignUp(at, kIntensiveAlignmentMs);
  } else {
    FHiddenSince = 0;
  }
  // The posted call owns a reference, so the view outlives the wait. Once the view is closed, the
  // tick does nothing and the chain ends.
  ComPtr<TWebView> self(this);
  Post([self, everyMs] {
    if (!self->Alive()) return;
    ++self->FTimerTicks;
    // The next tick counts from this run, not from the time it was due, so delays accumulate as
    // they do with chained setTimeout.
    self->TimerTick(everyMs, GetTickCount64() + everyMs);
  }, static_cast<UINT>(at > now ? at - now : 1));
}

// The count covers all timers started in this view, as they share one counter.
void TWebView::RecordTimerTicks() { Record("page-timer-ticks " + std::to_string(FTimerTicks)); }

// ---- the page's posted values

namespace {

// A JSON reader that writes what JSON.stringify writes for the value the text stands
// for: no blanks, strings escaped as JavaScript escapes them, numbers in JavaScript's
// shortest form, and an object's members in JavaScript's property order (array-index
// names first, ascending; a repeated name keeps its first place and takes its last
// value).
class TJsonReserialiser {
 public:
  // Keeps a reference to the text, not a copy, so the text must outlive the reader.
  explicit TJsonReserialiser(const std::wstring& text) : FText(text) {}
  bool Run(std::wstring& out) {
    Blanks();
    if (!Value(out)) return false;
    Blanks();
    // Anything but blanks after the value fails the whole text: "1 2" is rejected.
    return FAt == FText.size();
  }

 private:
  void Blanks() {
    while (FAt < FText.size() && (FText[FAt] == L' ' || FText[FAt] == L'\t' || FText[FAt] == L'\n' || FText[FAt] == L'\r'))
      ++FAt;
  }
  bool Literal(const wchar_t* word, std::wstring& out) {
    const size_t length = std::wcslen(word);
    if (FText.compare(FAt, length, word) != 0) return false;
    FAt += length;
    out += word;
    return true;
  }
  bool Value(std::wstring& out) {
    // Guards the recursion: 200 nested values are accepted, the 201st fails.
    if (FAt >= FText.size() || ++FDepth > 200) return false;
    bool ok = false;
    const wchar_t c = FText[FAt];
    if (c == L'{') ok = Object(out);
    else if (c == L'[') ok = Array(out);
    else if (c == L'"') {
      std::wstring text;
      ok = String(text);
      if (ok) Quote(text, out);
    } else if (c == L't') ok = Literal(L"true", out);
    else if (c == L'f') ok = Literal(L"false", out);
    else if (c == L'n') ok = Literal(L"null", out);
    else ok = Number(out);
    --FDepth;
    return ok;
  }
  bool String(std::wstring& text) {
    ++FAt;  // the opening quote
    while (FAt < FText.size() && FText[FAt] != L'"') {
      wchar_t c = FText[FAt++];
      if (c < 0x20) return false;
      if (c == L'\\') {
        if (FAt >= FText.size()) return false;
        switch (FText[FAt++]) {
          case L'"': c = L'"'; break;
          case L'\\': c = L'\\'; break;
          case L'/': c = L'/'; break;
          case L'b': c = L'\b'; break;
          case L'f': c = L'\f'; break;
          case L'n': c = L'\n'; break;
          case L'r': c = L'\r'; break;
          case L't': c = L'\t'; break;
          case L'u':
            if (FAt + 4 > FText.size()) return false;
            c = static_cast<wchar_t>(std::wcstoul(FText.substr(FAt, 4).c_str(), nullptr, 16));
            FAt += 4;
            break;
          default: return false;
        }
      }
      text += c;
    }
    if (FAt >= FText.size()) return false;
    ++FAt;  // the closing quote
    return true;
  }
  static void Quote(const std::wstring& text, std::wstring& out) {
    out += L'"';
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
      const bool paired = (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ||
                          (low && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
      wchar_t escaped[8];
      switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\b': out += L"\\b"; break;
        case L'\f': out += L"\\f"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
          if (c < 0x20 || ((high || low) && !paired)) {
            std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escaped;
          } else {
            out += c;
          }
      }
    }
    out += L'"';
  }
  bool Number(std::wstring& out) {
    const size_t start = FAt;
    if (FAt < FText.size() && FText[FAt] == L'-') ++FAt;
    if (FAt >= FText.size() || !iswdigit(FText[FAt])) return false;
    while (FAt < FText.size() && (iswdigit(FText[FAt]) || wcschr(L".eE+-", FText[FAt]))) ++FAt;
    double value = std::wcstod(FText.substr(start, FAt - start).c_str(), nullptr);
    if (value == 0) value = 0;  // -0 is written 0
    char text[40];
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(text, sizeof text, "%.*g", precision, value);
      if (std::strtod(text, nullptr) == value) break;
    }
    // JavaScript writes integers below 1e21 in full, and exponents as e+N / e-N.
    std::string number = text;
    if (value == static_cast<double>(static_cast<long long>(value)) && std::fabs(value) < 1e18)
      number = std::to_string(static_cast<long long>(value));
    const size_t e = number.find('e');
    if (e != std::string::npos) {
      std::string exponent = number.substr(e + 2);
      while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
      number = number.substr(0, e) + "e" + number[e + 1] + exponent;
    }
    out += Wide(number);
    return true;
  }
  bool Array(std::wstring& out) {
    ++FAt;
    out += L'[';
    Blanks();
    if (FAt < FText.size() && FText[FAt] == L']') {
      ++FAt;
      out += L']';
      return true;
    }
    for (bool first = true;; first = false) {
      if (!first) out += L',';
      Blanks();
      if (!Value(out)) return false;
      Blanks();
      if (FAt < FText.size() && FText[FAt] == L',') {
        ++FAt;
        continue;
      }
      if (FAt < FText.size() && FText[FAt] == L']') {
        ++FAt;
        out += L']';
        return true;
      }
      return false;
    }
  }
  static bool ArrayIndex(const std::wstring& name) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == L'0')) return false;
    for (wchar_t c : name)
      if (!iswdigit(c)) return false;
    return std::wcstoull(name.c_str(), nullptr, 10) < 4294967295ull;
  }
  bool Object(std::wstring& out) {
    ++FAt;
    std::vector<std::pair<std::wstring, std::wstring>> members;
    Blanks();
    if (FAt < FText.size() && FText[FAt] == L'}') {
      ++FAt;
    } else {
      for (;;) {
        Blanks();
        std::wstring name, value;
        if (FAt >= FText.size() || FText[FAt] != L'"' || !String(name)) return false;
        Blanks();
        if (FAt >= FText.size() || FText[FAt++] != L':') return false;
        Blanks();
        if (!Value(value)) return false;
        auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
        if (found != members.end())
          found->second = value;
        else
          members.emplace_back(name, value);
        Blanks();
        if (FAt < FText.size() && FText[FAt] == L',') {
          ++FAt;
          continue;
        }
        if (FAt < FText.size() && FText[FAt] == L'}') {
          ++FAt;
          break;
        }
        return false;
      }
    }
    std::stable_partition(members.begin(), members.end(), [](const auto& m) { return ArrayIndex(m.first); });
    const auto indices = std::find_if(members.begin(), members.end(), [](const auto& m) { return !ArrayIndex(m.first); });
    std::sort(members.begin(), indices, [](const auto& a, const auto& b) {
      return std::wcstoull(a.first.c_str(), nullptr, 10) < std::wcstoull(b.first.c_str(), nullptr, 10);
    });
    out += L'{';
    for (size_t i = 0; i < members.size(); ++i) {
      if (i) out += L',';
      Quote(members[i].first, out);
      out += L':';
      out += members[i].second;
    }
    out += L'}';
    return true;
  }

  const std::wstring& FText;
  size_t FAt = 0;
  int FDepth = 0;
};

}  // namespace

bool ReserialiseJson(const std::wstring& json, std::wstring& out) {
  out.clear();
  return TJsonReserialiser(json).Run(out);
}

}  // namespace StandIn
