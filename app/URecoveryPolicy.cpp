#include "app/URecoveryPolicy.h"

namespace {

std::optional<uint32_t> gGracePeriodOverride;

}  // namespace

void TRecoveryPolicy::SetGracePeriodOverrideForTests(std::optional<uint32_t> milliseconds) {
  gGracePeriodOverride = milliseconds;
}

TRecoveryAction TRecoveryPolicy::OnProcessFailed(TWVProcessFailedKind kind, uint32_t now) {
  switch (kind) {
    case TWVProcessFailedKind::RenderProcessUnresponsive: return OnUnresponsive(now);
    case TWVProcessFailedKind::RenderProcessExited:
    case TWVProcessFailedKind::BrowserProcessExited: {
      FHanging = false;  // the hung page is gone with its process
      if (GaveUp()) return TRecoveryAction::NoAction;
      if (!FExits.RecordFailure(now)) return TRecoveryAction::GiveUp;
      return kind == TWVProcessFailedKind::RenderProcessExited ? TRecoveryAction::Reload : TRecoveryAction::Recreate;
    }
    case TWVProcessFailedKind::FrameRenderProcessExited:
    case TWVProcessFailedKind::Other:
      break;  // a frame's or a helper's process: the page itself lives on
  }
  return TRecoveryAction::NoAction;
}

TRecoveryAction TRecoveryPolicy::OnUnresponsive(uint32_t now) {
  if (GaveUp()) return TRecoveryAction::NoAction;
  // Elapsed times are taken unsigned, so a tick count that wraps still counts right.
  if (!FHanging || now - FLastHangReport > kUnresponsiveReportGapMs) {
    FHanging = true;
    FHangStart = now;
    FHangActions = 0;
  }
  FLastHangReport = now;
  if (now - FHangStart < gGracePeriodOverride.value_or(kUnresponsiveGraceMs)) return TRecoveryAction::NoAction;
  FHangStart = now;  // what the action did shows only a grace period later
  if (FHangActions++ == 0) {
    // A hang that needed the host counts once, at its first action.
    if (FHangs.RecordFailure(now)) return TRecoveryAction::Reload;
    FHanging = false;
    return TRecoveryAction::GiveUp;
  }
  FHanging = false;  // the new browser's page runs in a new process: this hang is over
  return TRecoveryAction::ReplaceBrowser;
}

void TRecoveryPolicy::TryAgain() {
  FExits.Reopen();
  FHangs.Reopen();
  FHanging = false;
}
