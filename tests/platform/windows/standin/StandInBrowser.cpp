// The stand-in's browser processes: one per user data folder, shared by its
// environments; failing, ending and lingering as the runtime's do.
#include "tests/platform/windows/standin/StandInBrowser.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "tests/platform/windows/standin/StandInStrict.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

// Goes from Running to Dying to Ended when it fails, and straight from Running to Ended when its
// last controller closes. BrowserForNewController can bring an ended one back to Running. It is
// held by shared_ptr, so its holders all see the same state.
struct TBrowserProcess {
  enum class TState { Running, Dying, Ended };
  std::wstring Folder;
  TState State = TState::Running;
  int Controllers = 0;
  UINT32 ProcessId = 0;  // made up, one per browser started
  // Plain pointers without a reference. An environment has to be taken out with DetachEnvironment
  // before it is destroyed, or End would call into freed memory.
  std::vector<TEnvironment*> Environments;
};

namespace {

constexpr UINT kDefaultExitMs = 1000;

// Entries stay in the map after their browser has ended, so whoever looks one up must check its
// State.
std::map<std::wstring, std::shared_ptr<TBrowserProcess>>& Browsers() {
  static std::map<std::wstring, std::shared_ptr<TBrowserProcess>> browsers;
  return browsers;
}

UINT SettingMs(const wchar_t* name, UINT fallback) {
  // With no buffer, the call returns the size needed, which is above 0 for a variable that exists.
  // A variable set to 0 therefore counts as set and does not get the fallback.
  return GetEnvironmentVariableW(name, nullptr, 0) > 0 ? DelayFromEnvironment(name) : fallback;
}

// Wall-clock milliseconds, the same in every process.
unsigned long long NowMs() {
  FILETIME time;
  GetSystemTimeAsFileTime(&time);
  // FILETIME counts units of 100 ns, so 10000 of them make a millisecond: 20,000,000 units give
  // 2000 ms.
  return ((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
}

// The folder's mark of the process whose browser holds it: "<process id> <held until,
// ms; 0 while it runs>".
std::wstring MarkPath(const std::wstring& folder) { return folder + L"\\PellokinStandInBrowser.txt"; }

void WriteMark(const std::wstring& folder, unsigned long long until) {
  if (folder.empty()) return;
  CreateDirectoryW(folder.c_str(), nullptr);
  FILE* file = _wfopen(MarkPath(folder).c_str(), L"w");
  if (file == nullptr) return;
  std::fprintf(file, "%lu %llu\n", GetCurrentProcessId(), until);
  std::fclose(file);
}

// True while a browser of another process lingers on the folder.
bool HeldByAnotherProcess(const std::wstring& folder) {
  if (folder.empty()) return false;
  FILE* file = _wfopen(MarkPath(folder).c_str(), L"r");
  if (file == nullptr) return false;
  unsigned long processId = 0;
  unsigned long long until = 0;
  // Both numbers must be read; an empty or cut-off mark counts as no mark.
  const bool read = std::fscanf(file, "%lu %llu", &processId, &until) == 2;
  std::fclose(file);
  // The process's own mark does not count, because its browsers are shared through Browsers().
  // With a mark until 5000, another process is refused at 4200 and let in at 5000. A mark of 0
  // holds nobody off.
  return read && processId != GetCurrentProcessId() && until > NowMs();
}

UINT32 NextProcessId() {
  static UINT32 next = 4000;
  // Adds before returning, so the first browser gets 4004 and the next 4008.
  return next += 4;
}

void End(const std::shared_ptr<TBrowserProcess>& browser, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
  // Set before the handlers run, so that a handler which asks for a new environment gets a fresh
  // browser instead of joining this one.
  browser->State = TBrowserProcess::TState::Ended;
  Record("browser-process-exited kind=" + std::to_string(kind) + " environments=" +
         std::to_string(browser->Environments.size()));
  const std::vector<TEnvironment*> environments = browser->Environments;  // a handler may release one
  // The copied list keeps the loop valid when a handler detaches an environment, and these
  // references keep the environments themselves alive until the loop is done.
  std::vector<ComPtr<TEnvironment>> held(environments.begin(), environments.end());
  for (TEnvironment* environment : environments) environment->RaiseBrowserProcessExited(kind, browser->ProcessId);
}

}  // namespace

HRESULT BrowserForNewEnvironment(const std::wstring& folder, std::shared_ptr<TBrowserProcess>& browser) {
  // Comes before the map and the mark are touched, so a refusal leaves the other process's mark as
  // it was.
  if (HeldByAnotherProcess(folder)) return HRESULT_FROM_WIN32(ERROR_BUSY);
  auto& browsers = Browsers();
  // For a folder seen for the first time this inserts a null pointer, hence the null checks below.
  auto& current = browsers[folder];
  if (current && current->State == TBrowserProcess::TState::Dying) Record("environment-joins-dying-browser");
  if (!current || current->State == TBrowserProcess::TState::Ended) {
    current = std::make_shared<TBrowserProcess>();
    current->Folder = folder;
    current->ProcessId = NextProcessId();
  }
  WriteMark(folder, 0);
  browser = current;
  return S_OK;
}

HRESULT BrowserForNewController(TEnvironment*, std::shared_ptr<TBrowserProcess>& browser) {
  if (browser->State == TBrowserProcess::TState::Dying) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  if (browser->State == TBrowserProcess::TState::Ended) {
    // A new browser process, bound to the same environments.
    browser->State = TBrowserProcess::TState::Running;
    browser->ProcessId = NextProcessId();
    // Environments made for the folder from now on share this restarted browser.
    Browsers()[browser->Folder] = browser;
    WriteMark(browser->Folder, 0);
  }
  // Counted on success alone; the matching decrement is in ControllerClosed.
  ++browser->Controllers;
  return S_OK;
}

void AttachEnvironment(const std::shared_ptr<TBrowserProcess>& browser, TEnvironment* environment) {
  browser->Environments.push_back(environment);
}

void DetachEnvironment(const std::shared_ptr<TBrowserProcess>& browser, TEnvironment* environment) {
  auto& all = browser->Environments;
  all.erase(std::remove(all.begin(), all.end(), environment), all.end());
}

void ControllerClosed(const std::shared_ptr<TBrowserProcess>& browser) {
  // The state is tested first, so closing a controller of a failed browser does not take the count
  // below the zero that BrowserFailed set. With two controllers, the first close goes from 2 to 1
  // and returns, and the second reaches 0 and goes on.
  if (browser->State != TBrowserProcess::TState::Running || --browser->Controllers > 0) return;
  const UINT linger = SettingMs(L"PELLOKIN_STANDIN_BROWSER_LINGER_MS", 0);
  WriteMark(browser->Folder, NowMs() + linger);
  Record("browser-lingers ms=" + std::to_string(linger));
  // Checked again when the time is up, since a new controller may have been made or the browser
  // may have failed meanwhile. The captured pointer keeps the browser alive until then.
  Post([browser] {
    if (browser->State == TBrowserProcess::TState::Running && browser->Controllers == 0)
      End(browser, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL);
  }, linger);
}

void BrowserFailed(const std::shared_ptr<TBrowserProcess>& browser) {
  // A second failure report is dropped, so End is posted once for one failure.
  if (browser->State != TBrowserProcess::TState::Running) return;
  browser->State = TBrowserProcess::TState::Dying;
  browser->Controllers = 0;
  const UINT exitMs = SettingMs(L"PELLOKIN_STANDIN_BROWSER_EXIT_MS", kDefaultExitMs);
  Record("browser-dying ms=" + std::to_string(exitMs));
  Post([browser] { End(browser, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED); }, exitMs);
}

bool BrowserDying(const std::shared_ptr<TBrowserProcess>& browser) {
  return browser && browser->State == TBrowserProcess::TState::Dying;
}

}  // namespace StandIn
