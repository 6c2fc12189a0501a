#pragma once
// What the host does when one of the browser's processes fails, the same on every
// platform.
//
// A page that stops answering is not a crash: the runtime reports it again every few
// seconds (WebView2: about every 15 s, and only while input waits) while it lasts, and
// the cause may only be a busy system (right after a wake-up from sleep). So the host
// acts only when the page still hangs kUnresponsiveGraceMs after the first report of
// a hang: it reloads the page. A reload may land in the same hung page process, so
// when the page still hangs a grace period later, the browser is replaced (its
// controller closed, a new one made), which brings a new page process. Hangs that
// needed the host kHangEpisodeLimit times within kHangEpisodeWindowMs give up, as
// kFailureLimit process exits within a minute do. After giving up, TryAgain allows
// one more attempt.

#include <cstdint>
#include <optional>

#include "app/UFailureBudget.h"
#include "platform/webview/WVTypes.h"

enum class TRecoveryAction {
  NoAction,        // nothing to do (yet); not "None", which X11 defines as a macro
  Reload,          // load the entry page again in the same browser
  ReplaceBrowser,  // close the browser's controller and make a new one in the same environment
  Recreate,        // close the dead browser and create a new one from a new environment
  GiveUp,          // stop recovering and tell the user
};

class TRecoveryPolicy {
 public:
  static constexpr uint32_t kUnresponsiveGraceMs = 30000;
  // Reports further apart than this belong to different hangs: the page answered in
  // between. The runtime repeats its report about every 15 s, measured on a tick count
  // that moves in steps of about 16 ms, so the gap is well above that.
  static constexpr uint32_t kUnresponsiveReportGapMs = 40000;
  static constexpr size_t kHangEpisodeLimit = 3;
  static constexpr uint32_t kHangEpisodeWindowMs = 600000;

  // Tests of a real hang shorten the grace period for the process; nullopt restores it.
  static void SetGracePeriodOverrideForTests(std::optional<uint32_t> milliseconds);

  // The action for a failure of the kind at the tick count `now` (milliseconds,
  // wrapping at 32 bits).
  TRecoveryAction OnProcessFailed(TWVProcessFailedKind kind, uint32_t now);

  // True once the host has given up, until TryAgain.
  bool GaveUp() const { return FExits.Exhausted() || FHangs.Exhausted(); }
  // True when the host gave up on hangs (rather than on exits).
  bool GaveUpOnHangs() const { return FHangs.Exhausted(); }
  // One more attempt after giving up (a restore of the window, a second start). The
  // failures seen so far still count, so a browser that fails again at once gives up
  // again at once.
  void TryAgain();

 private:
  TRecoveryAction OnUnresponsive(uint32_t now);

  TFailureBudget FExits;
  TFailureBudget FHangs{kHangEpisodeLimit, kHangEpisodeWindowMs};
  bool FHanging = false;
  uint32_t FHangStart = 0;  // the first report, or the last action, of the hang
  uint32_t FLastHangReport = 0;
  int FHangActions = 0;  // what the host has done about the current hang
};
