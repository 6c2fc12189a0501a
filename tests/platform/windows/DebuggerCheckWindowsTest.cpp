// The debugger check against a real debugger: this test program starts a copy of
// itself under DEBUG_ONLY_THIS_PROCESS and serves its debug events; the copy runs the
// check and reports the answer in its exit code. The same copy started without a
// debugger answers "unwatched", so the child's report itself is known to work.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/DebuggerCheck.h"

namespace {

constexpr wchar_t kChildVariable[] = L"PELLOKIN_DEBUGGER_CHECK_CHILD";
constexpr DWORD kWatched = 71;
constexpr DWORD kUnwatched = 72;

// In the copy, before any test runs: answer and end.
const bool gChildAnswered = [] {
  if (GetEnvironmentVariableW(kChildVariable, nullptr, 0) == 0) return false;
  ExitProcess(Platform::IsDebuggerAttached() ? kWatched : kUnwatched);
}();

class THandle {
 public:
  explicit THandle(HANDLE handle = nullptr) : FHandle(handle) {}
  ~THandle() {
    if (FHandle != nullptr && FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }

 private:
  HANDLE FHandle;
};

// Serves the debug events of the process being debugged until it ends; its exit code.
DWORD DebugUntilExit() {
  while (true) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, 60000)) return 0;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's first breakpoint is the debugger's to take; anything else is the
        // program's own.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        return event.u.ExitProcess.dwExitCode;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
}

// Starts this program again as the child, under a debugger or not; its exit code.
DWORD RunChild(bool debugged) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 0;
  std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
  SetEnvironmentVariableW(kChildVariable, L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE,
                                      debugged ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  if (!started) return 0;
  const THandle processHandle(process.hProcess);
  const THandle threadHandle(process.hThread);
  if (debugged) return DebugUntilExit();
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return 0;
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  return code;
}

TEST(DebuggerCheckWindows, AChildUnderADebuggerSeesIt) {
  EXPECT_FALSE(gChildAnswered);
  EXPECT_EQ(RunChild(false), kUnwatched) << "the copy without a debugger";
  EXPECT_EQ(RunChild(true), kWatched) << "the copy under DEBUG_ONLY_THIS_PROCESS";
}

}  // namespace
