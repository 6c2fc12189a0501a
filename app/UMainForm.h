#pragma once
// The main window: owns every object of the host, its tray icon and loading overlay.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/URecoveryPolicy.h"
#include "app/UStartRetry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"
#include "platform/webview/WVWindowParent.h"

class TWebAppBundle;

class TMainForm : public Ui::TForm {
 public:
  explicit TMainForm(Ui::TComponent* AOwner);
  ~TMainForm() override;

  // The text of a key in the window's interface language.
  std::string Tr(std::string_view key) const;
  const std::string& UiLanguage() const { return FUiLanguage; }

  // A later start of the program in the same session: the window comes back as from
  // the tray (and out of a minimised state), in front and with the focus.
  void HandleSecondStart();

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
  // Web view start-up.
  void StartLoaderEarly();
  void EnsureWebViewCreated();
  // Loader, browser and its events, inside the existing window parent.
  void StartBrowser();
  void OnBrowserAfterCreated(TWVBrowser& sender);
  void NavigateToPendingEntry();
  // A message box raised inside a runtime callback: shown once the callback has
  // returned, from the user-interface thread's own loop.
  void ShowMessageBoxLater(const std::string& text);
  void OnBrowserInitializationError(TWVBrowser& sender, TWVResult aErrorCode, const std::string& aErrorMessage);
  // Start-up failures that heal by themselves (UStartRetry): the browser and the loader
  // are freed and the start is tried again after the delay, from a timer (never inside
  // the runtime's event).
  void ScheduleStartRetry(uint32_t delayMs);
  void RetryStart();
  void FreeBrowser();
  void FreeLoader();
  // An environment that arrives after the loader's wait (its time-out box): the
  // browser is built when it comes, not at the next show.
  void WatchLateEnvironment();
  void OnLateEnvironmentTimer();
  // After the browser process was lost: the new environment is made once every process
  // of the old browser has ended (at most kBrowserExitWaitMs), so that it does not
  // join the dying browser.
  void StartBrowserAfterOldBrowserExited();
  void OnBrowserExitTimer();
  // A one-shot or repeating timer of the window in the field; replaces the field's timer.
  void StartWindowTimer(Ui::TTimer*& timer, uint32_t intervalMs, void (TMainForm::*onTimer)());
  static void StopWindowTimer(Ui::TTimer*& timer);
  // Serving the bundle.
  void EnsureWebBundleLoaded();
  void InstallWebResourceFilter();
  std::string ResolveEntryUrl();
  void OnWebResourceRequested(TWVBrowser& sender, TWVBrowser& aWebView, TWVWebResourceRequestedArgs& aArgs);
  // The message channel.
  void OnBrowserWebMessageReceived(TWVBrowser& sender, TWVBrowser& aWebView, TWVWebMessageReceivedArgs& aArgs);
  void DispatchWebMessage(std::string message);
  void PostBridgeReply(const std::string& reply);
  // Only the virtual origin's documents may replace the page.
  void OnBrowserNavigationStarting(TWVBrowser& sender, TWVNavigationStartingArgs& aArgs);
  // No second browser window: the page stays the only one.
  void OnBrowserNewWindowRequested(TWVBrowser& sender, TWVNewWindowRequestedArgs& aArgs);
  // Recovery when the browser's processes fail.
  void OnBrowserProcessFailed(TWVBrowser& sender, const TWVProcessFailedArgs& aArgs);
  void ReloadEntryPage();
  // A new browser once the failed one's event has returned; from a new environment
  // when asked (the browser process is gone), else from the loader's.
  void ScheduleRecreateBrowser(bool newEnvironment);
  void RecreateBrowser();
  // After the host gave up: a restore of the window or a second start tries once more.
  void RetryRecoveryAfterGivingUp();
  // The system resume notice.
  void HandlePowerBroadcast(Ui::TMessage& message);
  void NotifySystemResume();
  void InjectSystemResumeListener();
  void OnTrayIconDblClick(Ui::TComponent* sender);
  void OnLoadingTimer();
  void FreeLoadingTimer();
  bool CanHideToTray() const;
  // The tray menu's Hide (where minimising is not reported): into the tray, as a
  // minimise does elsewhere.
  void HideToTray();

  TWVBrowser* FWVBrowser = nullptr;
  TWVWindowParent* FWVWindowParent = nullptr;
  TWVLoader* FWVLoader = nullptr;
  bool FInitCompleted = false;
  bool FWebViewCreated = false;
  std::string FPendingIndexUrl;
  Ui::TPanel* FLoadingPanel = nullptr;
  Ui::TLabel* FLoadingLabel = nullptr;
  uint32_t FLoadingStartTick = 0;
  int32_t FLoadingDotIndex = 0;
  Ui::TTimer* FTimerDelayNav = nullptr;
  Ui::TTrayIcon* FTrayIcon = nullptr;
  TWebAppBundle* FWebBundle = nullptr;
  bool FWebResourceFilterInstalled = false;
  std::string FUiLanguage;
  // Decides on each failure of the browser's processes; gives up on too many exits.
  TRecoveryPolicy FRecovery;
  // Creates the browser anew once the failed one's event has returned.
  Ui::TTimer* FTimerRecreateBrowser = nullptr;
  bool FRecreateNewEnvironment = false;
  TStartRetry FStartRetry;
  Ui::TTimer* FTimerStartRetry = nullptr;
  Ui::TTimer* FTimerLateEnvironment = nullptr;
  Ui::TTimer* FTimerBrowserExit = nullptr;
  uint32_t FBrowserExitWaitStart = 0;
  // Held by the window while it is open: a delayed resume notice touches the window
  // only while it can still lock this (on the user-interface thread).
  std::shared_ptr<TMainForm*> FResumeTarget;
};

// The web view's user-data (cache) folder: "Tuvarin/WebView2Cache" below the user's
// local application-data folder (Linux: the XDG data home); below the profile folder
// as "AppData/Local/Tuvarin/WebView2Cache" when that folder is unknown. Creates nothing.
std::string GetWebViewCacheFolder();
