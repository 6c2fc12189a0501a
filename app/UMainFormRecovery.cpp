// The main window's recovery when the browser's processes fail: the page's process
// is replaced by reloading the entry page, a lost browser process by a new browser
// from a new environment, and a page that hangs past its grace period is reloaded,
// and when it still hangs, given a new browser (and so a new page process).
// A browser that keeps failing is left alone and the user is told; the next restore
// of the window tries once more.
#include <exception>
#include <string>

#include "app/UHostTrace.h"
#include "app/UMainForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TickCount.h"

namespace {

// The new browser is made once the failed one's event has returned to the loop.
constexpr uint32_t kRecreateDelayMs = 10;

const char* ProcessFailedKindName(TWVProcessFailedKind kind) {
  switch (kind) {
    case TWVProcessFailedKind::BrowserProcessExited: return "BROWSER_PROCESS_EXITED";
    case TWVProcessFailedKind::RenderProcessExited: return "RENDER_PROCESS_EXITED";
    case TWVProcessFailedKind::RenderProcessUnresponsive: return "RENDER_PROCESS_UNRESPONSIVE";
    case TWVProcessFailedKind::FrameRenderProcessExited: return "FRAME_RENDER_PROCESS_EXITED";
    case TWVProcessFailedKind::Other: return "OTHER";
  }
  return "OTHER";
}

}  // namespace

void TMainForm::OnBrowserProcessFailed(TWVBrowser&, const TWVProcessFailedArgs& aArgs) {
  Log(std::string("OnBrowserProcessFailed：") + ProcessFailedKindName(aArgs.Kind));
  const bool gaveUpBefore = FRecovery.GaveUp();
  switch (FRecovery.OnProcessFailed(aArgs.Kind, Ui::GetTickCount())) {
    case TRecoveryAction::NoAction:
      if (gaveUpBefore && aArgs.Kind != TWVProcessFailedKind::FrameRenderProcessExited &&
          aArgs.Kind != TWVProcessFailedKind::Other)
        Log("WebView 恢复：已停止恢复，本次失败不再处理。");
      return;
    case TRecoveryAction::GiveUp:
      if (FRecovery.GaveUpOnHangs())
        Log("WebView 恢复：10 分钟内页面已 3 次持续无响应，停止恢复，请用户重新启动程序。");
      else
        Log("WebView 恢复：60 秒内已失败 3 次，停止恢复，请用户重新启动程序。");
      ShowMessageBoxLater(Tr("err.webview_crashed"));
      return;
    case TRecoveryAction::Reload:
      if (aArgs.Kind == TWVProcessFailedKind::RenderProcessUnresponsive) {
        Log("WebView 恢复：页面持续无响应已达 30 秒，显示加载遮罩并重新加载入口页。");
        ShowLoadingOverlay("OnBrowserProcessFailed: 页面持续无响应");
        // Where the platform can end the hung process, its exit report reloads the page.
        if (FWVBrowser == nullptr || !FWVBrowser->TerminatePageProcess()) ReloadEntryPage();
        return;
      }
      Log("WebView 恢复：页面进程已失效，显示加载遮罩并重新加载入口页。");
      ShowLoadingOverlay("OnBrowserProcessFailed: 页面进程已失效");
      ReloadEntryPage();
      return;
    case TRecoveryAction::ReplaceBrowser:
      // The reload went into the same hung page process; a new controller gets a new one.
      Log("WebView 恢复：重新加载后页面仍无响应，关闭控制器并在同一环境中重新创建浏览器。");
      ShowLoadingOverlay("OnBrowserProcessFailed: 页面仍无响应");
      ScheduleRecreateBrowser(false);
      return;
    case TRecoveryAction::Recreate:
      Log("WebView 恢复：浏览器进程已退出，关闭失效的控制器并从新的环境重新创建浏览器。");
      ShowLoadingOverlay("OnBrowserProcessFailed: 浏览器进程已退出");
      ScheduleRecreateBrowser(true);
      return;
  }
}

void TMainForm::RetryRecoveryAfterGivingUp() {
  if (!FRecovery.GaveUp()) return;
  FRecovery.TryAgain();
  Log("WebView 恢复：此前已停止恢复，窗口再次显示，重新创建浏览器再试一次。");
  ShowLoadingOverlay("RetryRecoveryAfterGivingUp: 再试一次");
  ScheduleRecreateBrowser(true);
}

void TMainForm::ScheduleRecreateBrowser(bool newEnvironment) {
  FRecreateNewEnvironment = FRecreateNewEnvironment || newEnvironment;
  if (FTimerRecreateBrowser != nullptr) return;  // already on its way
  FTimerRecreateBrowser = new Ui::TTimer(this);
  FTimerRecreateBrowser->SetEnabled(false);
  FTimerRecreateBrowser->SetInterval(kRecreateDelayMs);
  FTimerRecreateBrowser->SetOnTimer([this](Ui::TComponent*) { RecreateBrowser(); });
  FTimerRecreateBrowser->SetEnabled(true);
}

void TMainForm::ReloadEntryPage() {
  if (FWVBrowser == nullptr || !FWVBrowser->CoreWebView2()) return;
  try {
    const std::string url = ResolveEntryUrl();
    Log("WebView 恢复：重新加载入口页：" + url);
    FWVBrowser->Navigate(url);
  } catch (const std::exception& error) {
    Log(std::string("WebView 恢复：重新加载入口页异常：") + error.what());
  }
}

void TMainForm::RecreateBrowser() {
  FTimerRecreateBrowser->SetEnabled(false);
  Ui::FreeAndNil(FTimerRecreateBrowser);  // the timer's own event may free it
  // The old browser goes with its controller; the window parent stays and takes the
  // new browser.
  FreeBrowser();
  const bool newEnvironment = FRecreateNewEnvironment;
  FRecreateNewEnvironment = false;
  if (FWVWindowParent == nullptr) {
    FreeLoader();
    FWebViewCreated = false;  // the next show starts over
    return;
  }
  if (!newEnvironment) {
    StartBrowser();  // the environment is still good
    return;
  }
  // The loader goes with its environment, once the old browser has ended.
  StartBrowserAfterOldBrowserExited();
}
