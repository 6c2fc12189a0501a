// Start-up failures that heal by themselves: a busy runtime or a user data folder still
// held by a browser that has not ended is tried again with a growing delay; an
// environment that comes after the loader's wait builds the browser when it comes; and
// after a lost browser process the new environment waits for the old browser's end.
#include <string>

#include "app/UHostTrace.h"
#include "app/UMainForm.h"
#include "platform/ui/TickCount.h"

namespace {

constexpr uint32_t kLateEnvironmentPollMs = 100;
constexpr uint32_t kBrowserExitPollMs = 50;
constexpr uint32_t kBrowserExitWaitMs = 5000;

}  // namespace

void TMainForm::StartWindowTimer(Ui::TTimer*& timer, uint32_t intervalMs, void (TMainForm::*onTimer)()) {
  StopWindowTimer(timer);
  timer = new Ui::TTimer(this);
  timer->SetEnabled(false);
  timer->SetInterval(intervalMs);
  timer->SetOnTimer([this, onTimer](Ui::TComponent*) { (this->*onTimer)(); });
  timer->SetEnabled(true);
}

void TMainForm::StopWindowTimer(Ui::TTimer*& timer) {
  if (timer == nullptr) return;
  timer->SetEnabled(false);
  Ui::FreeAndNil(timer);  // the timer's own event may free it
}

void TMainForm::FreeBrowser() {
  if (FWVWindowParent != nullptr) FWVWindowParent->SetBrowser(nullptr);
  Ui::FreeAndNil(FWVBrowser);
  FWebResourceFilterInstalled = false;
}

void TMainForm::FreeLoader() {
  if (GlobalWebView2Loader == FWVLoader) GlobalWebView2Loader = nullptr;
  Ui::FreeAndNil(FWVLoader);
}

void TMainForm::ScheduleStartRetry(uint32_t delayMs) {
  StartWindowTimer(FTimerStartRetry, delayMs, &TMainForm::RetryStart);
}

void TMainForm::RetryStart() {
  StopWindowTimer(FTimerStartRetry);
  // A browser or loader that failed keeps failing: both go, and a new start begins.
  FreeBrowser();
  FreeLoader();
  if (FWVWindowParent == nullptr) {
    FWebViewCreated = false;  // the next show starts over
    return;
  }
  Log("WebView 初始化：重新启动 Loader 并重试。");
  StartBrowser();
}

void TMainForm::WatchLateEnvironment() {
  StartWindowTimer(FTimerLateEnvironment, kLateEnvironmentPollMs, &TMainForm::OnLateEnvironmentTimer);
}

void TMainForm::OnLateEnvironmentTimer() {
  if (FWVLoader == nullptr || FWebViewCreated) {
    StopWindowTimer(FTimerLateEnvironment);  // a new start has taken over
    return;
  }
  if (!FWVLoader->Initialized() && !FWVLoader->InitializationError()) return;
  StopWindowTimer(FTimerLateEnvironment);
  FWebViewCreated = true;
  Log("WebView 初始化：Loader 在等待超时后才完成，现在继续创建浏览器。");
  StartBrowser();  // no wait now: the loader's outcome is known
}

void TMainForm::StartBrowserAfterOldBrowserExited() {
  if (FWVLoader == nullptr || FWVLoader->BrowserProcessExited()) {
    FreeLoader();
    StartBrowser();
    return;
  }
  Log("WebView 恢复：等待旧浏览器的全部进程结束后再创建新的环境（最多 5 秒）。");
  FBrowserExitWaitStart = Ui::GetTickCount();
  StartWindowTimer(FTimerBrowserExit, kBrowserExitPollMs, &TMainForm::OnBrowserExitTimer);
}

void TMainForm::OnBrowserExitTimer() {
  const bool exited = FWVLoader == nullptr || FWVLoader->BrowserProcessExited();
  const uint32_t waited = Ui::GetTickCount() - FBrowserExitWaitStart;
  if (!exited && waited < kBrowserExitWaitMs) return;
  StopWindowTimer(FTimerBrowserExit);
  if (exited)
    Log("WebView 恢复：旧浏览器的进程已全部结束，等待 " + std::to_string(waited) + " ms。");
  else
    Log("WebView 恢复：旧浏览器的进程 5 秒内未报告结束，仍创建新的环境。");
  FreeLoader();
  if (FWVWindowParent == nullptr) {
    FWebViewCreated = false;
    return;
  }
  StartBrowser();
}
