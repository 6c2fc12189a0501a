// TTimer on SetTimer: every timer has an id of its own on the backend's message-only
// window, whose WM_TIMER finds the timer by that id.
#include <map>

#include "platform/ui/Timer.h"
#include "platform/windows/ui/Win32Handles.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {
namespace {

class TWin32TimerPeer;

// The running timers by id (user-interface thread only).
std::map<UINT_PTR, TWin32TimerPeer*>& RunningTimers() {
  static std::map<UINT_PTR, TWin32TimerPeer*> timers;
  return timers;
}

UINT_PTR NextTimerId() {
  static UINT_PTR next = 0;
  do {
    ++next;
  } while (next == 0 || RunningTimers().count(next) != 0);
  return next;
}

class TWin32TimerPeer final : public ITimerPeer {
 public:
  explicit TWin32TimerPeer(TTimer& timer) : FTimer(timer) {}
  ~TWin32TimerPeer() override { Stop(); }

  void Start(uint32_t intervalMs) override {
    Stop();
    const UINT_PTR id = NextTimerId();
    if (SetTimer(MessageWindow(), id, intervalMs, nullptr) == 0) throw EUiError("A timer could not be started.");
    FId = TTimerId(MessageWindow(), id);
    RunningTimers()[id] = this;
  }
  void Stop() override {
    if (FId.Id() == 0) return;
    RunningTimers().erase(FId.Id());
    FId.Kill();
  }

  TTimer& Timer() const { return FTimer; }

 private:
  TTimer& FTimer;
  TTimerId FId;
};

}  // namespace

bool DispatchTimer(UINT_PTR id) {
  const auto found = RunningTimers().find(id);
  if (found == RunningTimers().end()) return false;
  // The event may stop, restart or free the timer (and this peer with it): nothing of
  // the peer is touched after it.
  TTimer& timer = found->second->Timer();
  RunGuarded([&] { timer.Timer(); });
  return true;
}

std::unique_ptr<ITimerPeer> MakeTimerPeer(TTimer& timer) { return std::make_unique<TWin32TimerPeer>(timer); }

}  // namespace Ui::Win32
