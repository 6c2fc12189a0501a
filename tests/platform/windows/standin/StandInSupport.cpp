// The stand-in's plumbing: the record file, text conversion, and work posted to the
// caller's message loop.
#include <objbase.h>

#include <cstdio>
#include <memory>

#include "tests/platform/windows/standin/StandIn.h"

namespace StandIn {

// The file is opened, extended and closed on each call, so a line is on disk even if the process
// ends right after. The line starts with the tick count; when the variable is unset or the file
// can't be opened, the text is dropped silently.
void Record(const std::string& text) {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", path, MAX_PATH * 2);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // capacity means path was not filled.
  if (length == 0 || length >= MAX_PATH * 2) return;
  // Append access without general write access puts each write at the end of the file, and the
  // sharing flags let a reader or a second writer hold it open.
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string line = std::to_string(GetTickCount64()) + " ";
  // One record stays one line: "a\r\nb" is written as "a", two blanks, "b".
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  line += "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Narrow(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  // A length of -1 makes the count include the terminator: L"ab" gives 3, and the resize below
  // cuts the result back to 2.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  result.resize(static_cast<size_t>(length - 1));
  return result;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // Here the explicit size leaves the terminator out of the count, so nothing has to be trimmed.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

// The caller owns the copy and frees it with CoTaskMemFree; null when the allocation fails.
LPWSTR CoTaskCopy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  return copy;
}

// Only the star is special. On a mismatch the last star takes one more character and matching
// resumes behind it: for "a*c" and "abcbc" the star grows from nothing to "bcb" before the final c
// fits.
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& text) {
  size_t p = 0, t = 0, starP = std::wstring::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::wstring::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Stars left over match nothing, so "a*" accepts "a"; other pattern text left over is a
  // mismatch.
  return p == pattern.size();
}

namespace {

constexpr UINT kRunWork = WM_APP + 1;

LRESULT CALLBACK WorkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunWork || message == WM_TIMER) {
    // Takes back the function that Post allocated: in lParam for posted work, in the timer id for
    // delayed work.
    std::unique_ptr<std::function<void()>> work(
        reinterpret_cast<std::function<void()>*>(message == kRunWork ? lParam : static_cast<LPARAM>(wParam)));
    // A timer repeats until killed. It must go before the work runs, since a message loop inside
    // the work could deliver it again with a pointer already owned here.
    if (message == WM_TIMER) KillTimer(window, wParam);
    (*work)();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The runtime's own window on the caller's thread: its messages carry the completions.
HWND WorkWindow() {
  // One window per thread, made on first use, so work runs on the thread that called Post and only
  // while that thread pumps messages.
  thread_local HWND window = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WorkWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PellokinStandInWork";
    // On a second thread this fails because the class exists already; the window is then created
    // from the existing class.
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, L"PellokinStandInWork", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

}  // namespace

// Ownership of the heap copy passes through the message to WorkWindowProc. Work without delay runs
// in the order it was posted.
void Post(std::function<void()> work, UINT delayMs) {
  auto* held = new std::function<void()>(std::move(work));
  if (delayMs == 0)
    PostMessageW(WorkWindow(), kRunWork, 0, reinterpret_cast<LPARAM>(held));
  else
    SetTimer(WorkWindow(), reinterpret_cast<UINT_PTR>(held), delayMs, nullptr);
}

}  // namespace StandIn
