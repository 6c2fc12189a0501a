#pragma once
// One run of pellokin.exe under Wine for the end-to-end tests: a folder of its own with
// a copy of the program (and, when asked, the stand-in's loader DLL beside it) or an
// installed program run where it lies, the stand-in runtime's page script and record,
// the program's error output in a file, and its trace through the debug-output monitor.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/windows/DebugMonitor.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

// One line of the stand-in's record: when (tick count in ms) and what.
struct TRecordLine {
  uint64_t Tick = 0;
  std::string Text;
};

class TProgramRun {
 public:
  TProgramRun();
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  const std::string& Folder() const { return FFolder.Path(); }
  void PutLoaderDllBeside();
  // Starts a copy of the program (the shipped one unless another is named) in the run's
  // folder with a page script of tests/e2e/windows.
  bool Start(const std::string& pageScript, const std::string& program = PELLOKIN_PROGRAM);
  // Starts the program where it lies (an installed one), in the run's folder.
  bool StartInPlace(const std::string& program, const std::string& pageScript);
  uint64_t StartTick() const { return FStartTick; }
  DWORD ProcessId() const { return FProcess.dwProcessId; }
  bool Running() const;

  std::vector<TRecordLine> Record() const;
  bool Recorded(const std::string& text) const;
  bool RecordedPrefix(const std::string& prefix) const;
  // The first line that begins with prefix; Tick 0 if none.
  TRecordLine FirstWithPrefix(const std::string& prefix) const;
  std::string RecordDump() const;
  // The reply that the page received to its message with the request id (posted as an
  // object or as a string): the next reply after that message; empty if none.
  std::string ReplyTo(const std::string& requestId) const;
  std::vector<std::string> Trace() const { return FMonitor.Lines(ProcessId()); }
  // Whether a trace line holds the text (after the time stamp).
  bool Traced(const std::string& text) const;
  std::string ErrorOutput() const;

  // Waits on a generous budget; false when it is spent.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 120000) const;

  // The program's main window (its visible top-level window), or nullptr.
  HWND MainWindow() const;
  // A message box of the program, or nullptr; and its text.
  HWND FindMessageBox() const;
  static std::string MessageBoxText(HWND box);

  // What the shell sends the program's tray icon on a double-click.
  bool DoubleClickTrayIcon() const;
  // A real double-click (xdotool, through the X server) on the first icon of Wine's own
  // tray window, which shows when the desktop has no notification area; false when
  // there is no such window or xdotool could not run.
  static bool ClickWineTrayIcon();

  // Closes the main window with WM_CLOSE and waits for the end: the exit status, or -1
  // when the program did not end.
  int Close();

 private:
  TTempFolder FFolder;
  TDebugMonitor& FMonitor;
  PROCESS_INFORMATION FProcess{};
  uint64_t FStartTick = 0;
};

}  // namespace TestSupport
