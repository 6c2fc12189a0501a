#pragma once
// What the host does when one of the browser's processes fails, the same on every
// platform.
//
// A page that stops answering is not a crash: the runtime reports it again every few
// seconds while it lasts, and the cause may only be a busy system (right after a
// wake-up from sleep). So unresponsive reports never count towards giving up; the host
// acts only when the page still hangs kUnresponsiveGraceMs after the first report,
// and then reloads it once. Only process exits count: kFailureLimit of them within
// the budget's window give up. After giving up, TryAgain allows one more attempt.

#include <cstdint>
#include <optional>

#include "app/UFailureBudget.h"
#include "platform/webview/WVTypes.h"

enum class TRecoveryAction {
  NoAction,  // nothing to do (yet); not "None", which X11 defines as a macro
  Reload,    // load the entry page again in the same browser
  Recreate,  // close the dead browser and create a new one from a new environment
  GiveUp,    // stop recovering and tell the user
};

class TRecoveryPolicy {
 public:
  static constexpr uint32_t kUnresponsiveGraceMs = 30000;
  // Reports further apart than this belong to different hangs: the page answered in
  // between (the runtime repeats its report every few seconds while the page hangs).
  static constexpr uint32_t kUnresponsiveReportGapMs = 15000;

  // Tests of a real hang shorten the grace period for the process; nullopt restores it.
  static void SetGracePeriodOverrideForTests(std::optional<uint32_t> milliseconds);

  // The action for a failure of the kind at the tick count `now` (milliseconds,
  // wrapping at 32 bits).
  TRecoveryAction OnProcessFailed(TWVProcessFailedKind kind, uint32_t now);

  // True once the host has given up, until TryAgain.
  bool GaveUp() const { return FExits.Exhausted(); }
  // One more attempt after giving up (a restore of the window, a second start). The
  // exits seen so far still count, so a browser that fails again at once gives up
  // again at once.
  void TryAgain();

 private:
  TFailureBudget FExits;
  bool FHanging = false;
  uint32_t FHangStart = 0;
  uint32_t FLastHangReport = 0;
};
