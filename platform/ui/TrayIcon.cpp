#include "platform/ui/TrayIcon.h"

#include "platform/ui/UiBackend.h"

namespace Ui {

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner), FPeer(UiBackend().CreateTrayIconPeer(*this)) {}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetVisible(bool visible) {
  FVisible = visible;
  FPeer->SetVisible(visible);
}

void TTrayIcon::SetHint(const std::string& hint) {
  FHint = hint;
  FPeer->SetHint(hint);
}

void TTrayIcon::SetBalloonTitle(const std::string& title) { FBalloonTitle = title; }

void TTrayIcon::SetBalloonHint(const std::string& hint) { FBalloonHint = hint; }

void TTrayIcon::SetIcon(const TIcon& icon) {
  FIcon = icon;
  FPeer->SetIcon(icon);
}

bool TTrayIcon::Embedded() const { return FVisible && FPeer->Embedded(); }

void TTrayIcon::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace Ui
