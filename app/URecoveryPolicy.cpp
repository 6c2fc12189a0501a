#include "app/URecoveryPolicy.h"

namespace {

std::optional<uint32_t> gGracePeriodOverride;

}  // namespace

void TRecoveryPolicy::SetGracePeriodOverrideForTests(std::optional<uint32_t> milliseconds) {
  gGracePeriodOverride = milliseconds;
}

TRecoveryAction TRecoveryPolicy::OnProcessFailed(TWVProcessFailedKind kind, uint32_t now) {
  switch (kind) {
    case TWVProcessFailedKind::RenderProcessUnresponsive: {
      if (GaveUp()) return TRecoveryAction::NoAction;
      // Elapsed times are taken unsigned, so a tick count that wraps still counts right.
      if (!FHanging || now - FLastHangReport > kUnresponsiveReportGapMs) {
        FHanging = true;
        FHangStart = now;
      }
      FLastHangReport = now;
      if (now - FHangStart < gGracePeriodOverride.value_or(kUnresponsiveGraceMs)) return TRecoveryAction::NoAction;
      FHanging = false;  // a page that still hangs after the reload starts a new grace period
      return TRecoveryAction::Reload;
    }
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

void TRecoveryPolicy::TryAgain() {
  FExits.Reopen();
  FHanging = false;
}
