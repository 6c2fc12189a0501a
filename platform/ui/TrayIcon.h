#pragma once
// The notification-area (tray) icon.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Classes.h"
#include "platform/ui/Forms.h"

namespace Ui {

class ITrayIconPeer;

// One line of the icon's menu (right-click): its text and what a click on it does.
struct TTrayMenuItem {
  std::string Caption;
  TNotifyEvent OnClick;
};

class TTrayIcon : public TComponent {
 public:
  explicit TTrayIcon(TComponent* AOwner);
  ~TTrayIcon() override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  // The tool tip.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  // The balloon's texts; kept on the icon, shown only on request (never, here).
  const std::string& BalloonTitle() const { return FBalloonTitle; }
  void SetBalloonTitle(const std::string& title);
  const std::string& BalloonHint() const { return FBalloonHint; }
  void SetBalloonHint(const std::string& hint);
  // Handle 0 or -1 keeps the platform's default icon.
  TIcon Icon() const { return FIcon; }
  void SetIcon(const TIcon& icon);

  // True while a notification area shows the icon. Always true on Windows. On Linux:
  // a StatusNotifierItem registered with a watcher that has a host, or an X11 tray
  // icon that a notification area embedded; without either the icon has nowhere to go.
  bool Embedded() const;

  // The menu that a right-click (or the panel's menu gesture) opens; empty: none.
  const std::vector<TTrayMenuItem>& Menu() const { return FMenu; }
  void SetMenu(std::vector<TTrayMenuItem> items);

  TNotifyEvent OnDblClick;
  // Called by the backend when the user double-clicks the icon, or activates it where
  // the desktop's panel takes one primary click for that (StatusNotifierItem).
  void DblClick();
  // Called by the backend when the user picks the menu's line at index.
  void MenuItemClick(size_t index);

 private:
  std::unique_ptr<ITrayIconPeer> FPeer;
  bool FVisible = false;
  std::string FHint;
  std::string FBalloonTitle;
  std::string FBalloonHint;
  TIcon FIcon;
  std::vector<TTrayMenuItem> FMenu;
};

}  // namespace Ui
