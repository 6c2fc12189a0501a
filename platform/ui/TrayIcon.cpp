/*
 * Keeps the tray icon's properties and passes visibility, hint, icon and menu captions on to the
 * peer, while the click handlers stay here. The peer reports a menu pick by its index, which
 * MenuItemClick looks up in FMenu. The balloon texts are only stored.
 */
#include "platform/ui/TrayIcon.h"

#include <utility>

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

void TTrayIcon::SetMenu(std::vector<TTrayMenuItem> items) {
  FMenu = std::move(items);
  std::vector<std::string> captions;
  // Captions keep the order of FMenu, so that a reported index finds its own handler.
  for (const auto& item : FMenu) captions.push_back(item.Caption);
  FPeer->SetMenu(captions);
}

void TTrayIcon::MenuItemClick(size_t index) {
  // A pick of index 2 is dropped once the menu has only two lines.
  if (index >= FMenu.size()) return;
  // A copy: the handler may replace the menu.
  const TNotifyEvent handler = FMenu[index].OnClick;
  if (handler) handler(this);
}

void TTrayIcon::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

}  // namespace Ui
