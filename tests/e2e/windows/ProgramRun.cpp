/*
 * Launches a program with its standard output and error sent to a file and the page script and
 * record paths passed through environment variables, then watches it from outside. What the run
 * did is read back from the record file, the error file and the monitor's lines for its process
 * id. Its windows are found by enumerating the desktop and keeping those with that process id.
 * Nearly every question is answered afresh on each call, so WaitFor can poll any of them until it
 * holds. The variables belong to the whole test process, so runs that overlap would share them.
 */
#include "tests/e2e/windows/ProgramRun.h"

#include <chrono>
#include <thread>

#include "platform/windows/Utf16.h"
#include "platform/windows/WinHandle.h"

namespace TestSupport {

namespace {

std::wstring Wide(const std::string& text) { return Platform::Utf8ToWide(text); }

// A failed call or an empty title gives length 0 and so an empty string; text beyond 1023
// characters is cut.
std::string WindowText(HWND window) {
  wchar_t text[1024];
  const int length = GetWindowTextW(window, text, 1024);
  return Platform::WideToUtf8(std::wstring(text, static_cast<size_t>(length)));
}

std::string ClassOf(HWND window) {
  wchar_t name[256];
  const int length = GetClassNameW(window, name, 256);
  return Platform::WideToUtf8(std::wstring(name, static_cast<size_t>(length)));
}

// The first two fields are the filter, set by the caller; the last two carry the best match so far
// between callbacks.
struct TSearch {
  DWORD ProcessId;
  bool Dialog;
  HWND Found = nullptr;
  long Area = 0;
};

// Returns TRUE in every case so that the enumeration visits all windows and the largest match
// wins: 800x600 (480000) replaces 200x100 (20000). A window of zero area is never chosen, and of
// two equal ones the first stays.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId || !IsWindowVisible(window)) return TRUE;
  // #32770 is the system's class for dialogs, message boxes included, so this one test separates
  // boxes from main windows.
  if ((ClassOf(window) == "#32770") != search->Dialog) return TRUE;
  RECT area{};
  GetWindowRect(window, &area);
  const long size = (area.right - area.left) * (area.bottom - area.top);
  if (size > search->Area) {
    search->Area = size;
    search->Found = window;
  }
  return TRUE;
}

// Texts are joined in enumeration order with no separator; a static control without text, such as
// one that shows an icon, adds nothing.
BOOL CALLBACK CollectStaticText(HWND window, LPARAM data) {
  auto* text = reinterpret_cast<std::string*>(data);
  if (ClassOf(window) == "Static" && !WindowText(window).empty()) *text += WindowText(window);
  return TRUE;
}

}  // namespace

// One monitor for the whole test program: the debug channel's objects are named, and
// writers keep finding the same ones.
TProgramRun::TProgramRun() : FMonitor([]() -> TDebugMonitor& {
  static TDebugMonitor monitor;
  return monitor;
}()) {}

TProgramRun::~TProgramRun() {
  if (FProcess.hProcess) {
    if (Running()) TerminateProcess(FProcess.hProcess, 99);
    // TerminateProcess only begins the ending, so the wait is needed in that case too. This body
    // runs before FFolder is destroyed, which gives the process up to 30 seconds to let go of its
    // files there.
    WaitForSingleObject(FProcess.hProcess, 30000);
    CloseHandle(FProcess.hProcess);
    CloseHandle(FProcess.hThread);
  }
  // Cleared so that programs started later by this test process don't inherit this run's paths.
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_SCRIPT", nullptr);
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", nullptr);
}

void TProgramRun::PutLoaderDllBeside() {
  CopyFileW(Wide(PELLOKIN_STANDIN_LOADER_DLL).c_str(), Wide(FFolder.Join("WebView2Loader.dll")).c_str(), FALSE);
}

bool TProgramRun::Start(const std::string& pageScript, const std::string& program) {
  const std::string copy = FFolder.Join("pellokin.exe");
  if (!CopyFileW(Wide(program).c_str(), Wide(copy).c_str(), FALSE)) return false;
  return StartInPlace(copy, pageScript);
}

bool TProgramRun::StartInPlace(const std::string& program, const std::string& pageScript) {
  // Both variables must be set before CreateProcessW: with no environment block given, the child
  // gets a copy of this process's environment at that moment.
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_SCRIPT", Wide(std::string(PELLOKIN_E2E_PAGES) + "\\" + pageScript).c_str());
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", Wide(FFolder.Join("record.txt")).c_str());

  // TRUE makes the file handle inheritable; together with the inherit flag of CreateProcessW it
  // lets the child write to it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errors = CreateFileW(Wide(FFolder.Join("stderr.txt")).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = errors;
  startup.hStdOutput = errors;
  // The quotes keep a path with spaces as one argument. CreateProcessW may write into this buffer,
  // so it has to be a modifiable string.
  std::wstring commandLine = L"\"" + Wide(program) + L"\"";
  FStartTick = GetTickCount64();
  const BOOL started = CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     Wide(FFolder.Path()).c_str(), &startup, &FProcess);
  // The child holds its own inherited handle, so this one is closed whether or not the start
  // succeeded.
  CloseHandle(errors);
  return started != FALSE;
}

bool TProgramRun::Running() const {
  // A zero timeout only asks for the state. A run that never started has a null handle and counts
  // as not running.
  return FProcess.hProcess && WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT;
}

// Reads the whole file again on each call. "1500 script-done" becomes Tick 1500 and Text
// "script-done"; a line without a space is dropped, and std::stoull throws if what precedes the
// space doesn't begin with a number.
std::vector<TRecordLine> TProgramRun::Record() const {
  std::vector<TRecordLine> lines;
  const std::string text = ReadText(FFolder.Join("record.txt"));
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // For a last line without a newline, end is npos and the huge count is clamped by substr to
    // the rest of the text.
    const std::string line = text.substr(start, end - start);
    const size_t space = line.find(' ');
    if (space != std::string::npos) lines.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool TProgramRun::Recorded(const std::string& text) const {
  for (const TRecordLine& line : Record())
    if (line.Text == text) return true;
  return false;
}

bool TProgramRun::RecordedPrefix(const std::string& prefix) const { return FirstWithPrefix(prefix).Tick != 0; }

TRecordLine TProgramRun::FirstWithPrefix(const std::string& prefix) const {
  for (const TRecordLine& line : Record())
    if (line.Text.rfind(prefix, 0) == 0) return line;
  return {};
}

std::string TProgramRun::RecordDump() const {
  std::string all = "record:\n";
  for (const TRecordLine& line : Record()) all += "  " + line.Text.substr(0, 300) + "\n";
  all += "trace:\n";
  for (const std::string& line : Trace()) all += "  " + line + "\n";
  return all;
}

// The first post with the id decides: the search for its reply stops at the next post, and the
// result is empty while no reply has been recorded.
std::string TProgramRun::ReplyTo(const std::string& requestId) const {
  const auto lines = Record();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i].Text;
    // For the id short this matches "requestId":"short" and, in a message posted as a string, the
    // same with backslashes before the quotes. The closing quote keeps short from matching short2.
    if (text.rfind("post ", 0) != 0 || (text.find("\"requestId\":\"" + requestId + "\"") == std::string::npos &&
                                        text.find("\\\"requestId\\\":\\\"" + requestId + "\\\"") == std::string::npos))
      continue;
    for (size_t j = i + 1; j < lines.size() && lines[j].Text.rfind("post ", 0) != 0; ++j)
      if (lines[j].Text.rfind("reply ", 0) == 0) return lines[j].Text.substr(6);
    return {};
  }
  return {};
}

bool TProgramRun::Traced(const std::string& text) const {
  for (const std::string& line : Trace()) {
    const size_t bar = line.find(" | ");
    // Everything after the first bar must equal the text; a mere part of it doesn't count. The 3
    // is the length of the separator.
    if (bar != std::string::npos && line.compare(bar + 3, std::string::npos, text) == 0) return true;
  }
  return false;
}

std::string TProgramRun::ErrorOutput() const { return ReadText(FFolder.Join("stderr.txt")); }

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0, and it gets a last test after the final sleep. It runs on the calling thread, and its own
// duration can stretch the wait.
bool TProgramRun::WaitFor(const std::function<bool()>& condition, int timeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

HWND TProgramRun::MainWindow() const {
  TSearch search{ProcessId(), false};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND TProgramRun::FindMessageBox() const {
  TSearch search{ProcessId(), true};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::string TProgramRun::MessageBoxText(HWND box) {
  std::string text;
  EnumChildWindows(box, CollectStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

bool TProgramRun::DoubleClickTrayIcon() const {
  // The window layer's tray window and its callback message (WM_APP + 0x100, icon 1).
  for (HWND window = FindWindowExW(nullptr, nullptr, L"PellokinTrayIcon", nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, L"PellokinTrayIcon", nullptr)) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Another process may own a window of the same class, hence the check of the owner. True means
    // only that the message was queued, so the caller must wait for its effect.
    if (processId == ProcessId()) return PostMessageW(window, WM_APP + 0x100, 1, WM_LBUTTONDBLCLK) != FALSE;
  }
  return false;
}

bool TProgramRun::ClickWineTrayIcon() {
  HWND tray = FindWindowW(nullptr, L"Wine System Tray");
  RECT area{};
  if (tray == nullptr || !IsWindowVisible(tray) || !GetClientRect(tray, &area)) return false;
  // The first icon sits at the left end, as high as the window. Wine's screen
  // coordinates are the X display's here (no scaling).
  POINT icon{(area.bottom - area.top) / 2, (area.bottom - area.top) / 2};
  // The point is half the height in from the left and top: a tray 20 pixels high gives (10, 10) in
  // the window, which is then moved to screen coordinates for xdotool.
  ClientToScreen(tray, &icon);
  // xdotool, a Unix program that Wine starts: the click comes from the X server, where
  // the window manager sees it too. The pointer comes in from outside, so that the icon
  // hears it arrive.
  const std::wstring command =
      L"xdotool mousemove " + std::to_wstring(GetSystemMetrics(SM_CXSCREEN) / 2) + L" " +
      std::to_wstring(GetSystemMetrics(SM_CYSCREEN) / 2) + L" sleep 0.3 mousemove " + std::to_wstring(icon.x) + L" " +
      std::to_wstring(icon.y) + L" sleep 0.5 click --repeat 2 --delay 80 1";
  std::wstring line = command;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  // Wine gives no handle to wait on for a Unix program: the caller waits for what the
  // click does.
  const Platform::TWinHandle thread(process.hThread), program(process.hProcess);
  if (program.Get() != nullptr) WaitForSingleObject(program.Get(), 30000);
  return true;
}

// A window hidden in the tray isn't found by MainWindow, so it must be visible within WaitFor's
// default budget. After -1 the process may still be running, and the destructor then ends it.
int TProgramRun::Close() {
  HWND window = nullptr;
  if (!WaitFor([&] { return (window = MainWindow()) != nullptr; })) return -1;
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(FProcess.hProcess, 120000) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  GetExitCodeProcess(FProcess.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace TestSupport
