#pragma once
// The main window: owns every object of the host, its tray icon and loading overlay.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"

class TMainForm : public Ui::TForm {
 public:
  explicit TMainForm(Ui::TComponent* AOwner);
  ~TMainForm() override;

  // The text of a key in the window's interface language.
  std::string Tr(std::string_view key) const;
  const std::string& UiLanguage() const { return FUiLanguage; }

  // The loading overlay that covers the window until the page's first message.
  void ShowLoadingOverlay(const std::string& reason);
  void HideLoadingOverlay(const std::string& reason);
  void UpdateLoadingText();

 protected:
  void WndProc(Ui::TMessage& message) override;
  void Resize() override;
  void DoShow() override;

 private:
  void ApplyUiTexts();
  void CreateTrayIcon();
  void EnsureWebViewCreated();
  void OnTrayIconDblClick(Ui::TComponent* sender);
  void OnLoadingTimer();
  void FreeLoadingTimer();
  bool CanHideToTray() const;

  // FWVBrowser, FWVWindowParent, FWVLoader: the web view components, created by the
  // web view start-up (and the loader by the constructor's early start).
  bool FInitCompleted = false;
  bool FWebViewCreated = false;
  std::string FPendingIndexUrl;
  Ui::TPanel* FLoadingPanel = nullptr;
  Ui::TLabel* FLoadingLabel = nullptr;
  uint32_t FLoadingStartTick = 0;
  int32_t FLoadingDotIndex = 0;
  Ui::TTimer* FTimerDelayNav = nullptr;
  Ui::TTrayIcon* FTrayIcon = nullptr;
  // FWebBundle: the in-memory web content, created by the constructor and freed by the
  // destructor.
  bool FWebResourceFilterInstalled = false;
  std::string FUiLanguage;
};

// The web view's user-data (cache) folder: "Tuvarin/WebView2Cache" below the user's
// local application-data folder (Linux: the XDG data home); below the profile folder
// as "AppData/Local/Tuvarin/WebView2Cache" when that folder is unknown. Creates nothing.
std::string GetWebViewCacheFolder();
