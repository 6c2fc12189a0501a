#pragma once
// A timer whose events arrive on the user-interface thread, through the message loop.

#include <cstdint>
#include <memory>

#include "platform/ui/Classes.h"

namespace Ui {

class ITimerPeer;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  // The timer runs while it is enabled, has an interval above 0 and an event; every
  // change starts the interval anew.
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

  bool Running() const { return FRunning; }
  // Called by the backend at each interval. The event may free the timer.
  void Timer();

 private:
  void UpdateTimer();

  std::unique_ptr<ITimerPeer> FPeer;
  uint32_t FInterval = 1000;
  bool FEnabled = true;
  bool FRunning = false;
  TNotifyEvent FOnTimer;
};

}  // namespace Ui
