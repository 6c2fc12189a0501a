// The single instance on Windows. A named mutex in the session's namespace ("Local\")
// marks the running instance, which keeps a message-only window named after it. A
// later start finds that window, lets the running instance take the foreground
// (AllowSetForegroundWindow: the later start has the user's input, the running one
// does not) and sends it a registered message. The mutex goes with the process that
// holds it, also when that process crashes, so it never blocks a later start.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/ui/SingleInstance.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/WinHandle.h"
#include "platform/windows/ui/Win32ControlPeer.h"

namespace Ui::Win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"PellokinInstanceWindow";
// A holder that is busy starting up still answers within this.
constexpr UINT kCallTimeoutMs = 25000;
// A holder that has just started (no window yet) or just died (its mutex not yet
// gone) is waited for this often, a tenth of a second apart.
constexpr int kClaimAttempts = 50;
constexpr DWORD kRetryPauseMs = 100;
// The holder's answer to the registered message.
constexpr LRESULT kHandled = 1;

// The running instance's window: the registered message runs OnSecondStart on the
// user-interface thread.
class TInstanceWindow final : public TWindow {
 public:
  TInstanceWindow(const std::wstring& name, UINT message, ISingleInstance& owner) : FMessage(message), FOwner(owner) {
    RegisterWindowClass(kWindowClass, 0);
    CreateHandle(kWindowClass, 0, 0, HWND_MESSAGE, name.c_str());
  }
  ~TInstanceWindow() override { StopMessages(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != FMessage) return TWindow::HandleMessage(msg, wParam, lParam);
    if (FOwner.OnSecondStart) FOwner.OnSecondStart();
    return kHandled;
  }

 private:
  const UINT FMessage;
  ISingleInstance& FOwner;
};

class TWin32SingleInstance final : public ISingleInstance {
 public:
  explicit TWin32SingleInstance(const std::string& programId)
      : FName(Platform::Utf8ToWide(programId + ".Instance")), FMessage(RegisterWindowMessageW(FName.c_str())) {}

  TInstanceRole Role() const override { return FRole; }

  void Claim() {
    if (FMessage == 0) return;  // no message to answer: run unguarded
    const std::wstring mutexName = L"Local\\" + FName;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      if (attempt > 0) Sleep(kRetryPauseMs);
      Platform::TWinHandle mutex(CreateMutexW(nullptr, FALSE, mutexName.c_str()));
      const DWORD created = GetLastError();
      if (!mutex.Valid()) return;  // the name cannot be had: run unguarded
      if (created != ERROR_ALREADY_EXISTS) {
        FMutex = std::move(mutex);
        FWindow = std::make_unique<TInstanceWindow>(FName, FMessage, *this);
        return;
      }
      // This attempt's handle closes before the next one, so that the mutex of a
      // holder that has died can go.
      if (HandOver()) return;
    }
  }

 private:
  // True once the holder has answered or has been found unanswering.
  bool HandOver() {
    HWND holder = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, FName.c_str());
    if (holder == nullptr) return false;  // starting up, or going away
    DWORD holderProcess = 0;
    GetWindowThreadProcessId(holder, &holderProcess);
    if (holderProcess != 0) AllowSetForegroundWindow(holderProcess);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(holder, FMessage, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, kCallTimeoutMs, &answer) != 0) {
      if (answer != static_cast<DWORD_PTR>(kHandled)) return false;
      FRole = TInstanceRole::Handed;
      return true;
    }
    if (GetLastError() != ERROR_TIMEOUT) return false;  // the window went away
    FRole = TInstanceRole::Unanswered;
    return true;
  }

  const std::wstring FName;
  const UINT FMessage;
  TInstanceRole FRole = TInstanceRole::First;
  Platform::TWinHandle FMutex;
  std::unique_ptr<TInstanceWindow> FWindow;  // goes before the mutex
};

}  // namespace
}  // namespace Ui::Win32

std::unique_ptr<Ui::ISingleInstance> Ui::ClaimSingleInstance(const std::string& programId) {
  auto instance = std::make_unique<Win32::TWin32SingleInstance>(programId);
  instance->Claim();
  return instance;
}
