/*
 * Runs a backend timer peer from three properties: each setter stores its value, then UpdateTimer
 * decides anew whether the peer runs.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/UiBackend.h"

namespace Ui {

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FPeer(UiBackend().CreateTimerPeer(*this)) {}

TTimer::~TTimer() {
  if (FRunning) FPeer->Stop();
}

void TTimer::SetInterval(uint32_t milliseconds) {
  FInterval = milliseconds;
  UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
  FEnabled = enabled;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FRunning) FPeer->Stop();
  // A new timer is enabled at 1000 ms yet stays stopped until a handler is set; an interval of 0
  // stops it again.
  FRunning = FEnabled && FInterval > 0 && FOnTimer;
  if (FRunning) FPeer->Start(FInterval);
}

void TTimer::Timer() {
  // A copy: the event may free this timer.
  const TNotifyEvent handler = FOnTimer;
  if (FEnabled && handler) handler(this);
}

}  // namespace Ui
