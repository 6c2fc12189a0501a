#include "app/UMainForm.h"

#include <exception>
#include <utility>
#include <vector>

#include "app/UHostTrace.h"
#include "app/ULoadingText.h"
#include "app/UUiTexts.h"
#include "bundle/UWebAppBundle.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/ui/TickCount.h"
#include "platform/ui/UiBackend.h"

namespace {
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 820;
constexpr uint32_t kLoadingTimerInterval = 350;
constexpr int kLoadingFontSize = 14;
const Ui::TColor kLoadingTextColor = Ui::ColorFromRGB(55, 41, 31);
}  // namespace

TMainForm::TMainForm(Ui::TComponent* AOwner) : Ui::TForm(AOwner) {
  FUiLanguage = DetectUiLanguage();
  ApplyUiTexts();
  Log("UI 语言初始化完成：" + FUiLanguage);

  SetSize(kWindowWidth, kWindowHeight);
  SetPosition(Ui::TPosition::poScreenCenter);
  SetColor(Ui::clWhite);

  // Every other field starts empty, false or 0 (its declaration says so).
  Log("主窗体构造完成，准备提前启动 WebView2 Loader。");

  // The web content bundle; it is loaded once the browser exists.
  FWebBundle = new TWebAppBundle([](const std::string& line) { Log(line); });

  CreateTrayIcon();

  // The web view loader starts here already, so that the runtime comes up while the
  // window is being shown.
  StartLoaderEarly();

  FResumeTarget = std::make_shared<TMainForm*>(this);
}

TMainForm::~TMainForm() {
  FResumeTarget.reset();
  Ui::FreeAndNil(FWebBundle);
  // The inherited destruction takes every component.
}

std::string TMainForm::Tr(std::string_view key) const { return TranslateUiText(FUiLanguage, key); }

void TMainForm::ApplyUiTexts() {
  SetCaption(Tr("app.title"));
  SetParentBiDiMode(false);
  SetBiDiMode(IsRightToLeftUiLanguage(FUiLanguage) ? Ui::TBiDiMode::bdRightToLeft : Ui::TBiDiMode::bdLeftToRight);
}

void TMainForm::CreateTrayIcon() {
  try {
    FTrayIcon = new Ui::TTrayIcon(this);
    FTrayIcon->SetVisible(true);
    FTrayIcon->SetHint(Caption());
    FTrayIcon->SetBalloonTitle(Caption());
    FTrayIcon->SetBalloonHint(Tr("tray.restore_hint"));
    const Ui::TIcon appIcon = Ui::Application->Icon();
    if (appIcon.Handle != 0 && appIcon.Handle != -1) FTrayIcon->SetIcon(appIcon);
    FTrayIcon->OnDblClick = [this](Ui::TComponent* sender) { OnTrayIconDblClick(sender); };
    // Quit closes the window as its close button does, with the same orderly end.
    std::vector<Ui::TTrayMenuItem> menu{{Tr("tray.show"), [this](Ui::TComponent* sender) { OnTrayIconDblClick(sender); }}};
    // Where the desktop does not report minimising (Wayland), minimise cannot hide the
    // window: Hide in the icon's menu does.
    if (!Ui::Application->Backend().MinimizeIsReported())
      menu.push_back({Tr("tray.hide"), [this](Ui::TComponent*) { HideToTray(); }});
    menu.push_back({Tr("tray.quit"), [this](Ui::TComponent*) { Perform(WM_CLOSE); }});
    FTrayIcon->SetMenu(std::move(menu));
    Log("托盘图标已创建并显示在任务栏右下角。");
  } catch (const std::exception& error) {
    Log(std::string("托盘图标创建失败（不影响主功能）：") + error.what());
    Ui::FreeAndNil(FTrayIcon);
  }
}

// Hiding is safe only while a tray icon can bring the window back: without one (no
// icon, or a desktop without a notification area) the window minimises as usual
// instead of being lost for good.
bool TMainForm::CanHideToTray() const { return FTrayIcon != nullptr && FTrayIcon->Embedded(); }

void TMainForm::HideToTray() {
  if (!Visible() || !CanHideToTray()) return;
  Hide();
  Log("托盘菜单“隐藏”：主窗口已隐藏（未销毁），可通过托盘恢复。");
}

void TMainForm::WndProc(Ui::TMessage& message) {
  if (message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFFF) == SC_MINIMIZE && CanHideToTray()) {
    Hide();
    Log("用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。");
    return;
  }
  if (message.Msg == WM_POWERBROADCAST) {
    HandlePowerBroadcast(message);
    message.Result = 1;
    return;
  }
  if (message.Msg == WM_CLOSE) FResumeTarget.reset();  // late resume notices stop here
  Ui::TForm::WndProc(message);
}

void TMainForm::Resize() {
  Ui::TForm::Resize();
  if (FWVWindowParent != nullptr) {
    FWVWindowParent->UpdateSize();
    FWVWindowParent->Invalidate();
    FWVWindowParent->Repaint();
  }
}

void TMainForm::DoShow() {
  Ui::TForm::DoShow();
  Log("DoShow 触发：准备一次性初始化 WebView。");
  EnsureWebViewCreated();
  RetryRecoveryAfterGivingUp();
}

void TMainForm::HandleSecondStart() {
  Log("程序再次启动：恢复已运行的主窗口。");
  // Without a notification area the window was minimised rather than hidden.
  if (Visible() && WindowState() == Ui::TWindowState::wsMinimized) SetWindowState(Ui::TWindowState::wsNormal);
  OnTrayIconDblClick(this);
  RetryRecoveryAfterGivingUp();  // a window that was on the screen all along
}

void TMainForm::OnTrayIconDblClick(Ui::TComponent*) {
  try {
    if (!Visible()) {
      SetWindowState(Ui::TWindowState::wsNormal);
      Show();
      Log("从托盘恢复：主窗口已显示。");
    }
    BringToFront();
    Ui::Application->BringToFront();
    Ui::SetForegroundWindow(Handle());
    SetFocus();
  } catch (const std::exception& error) {
    Log(std::string("从托盘恢复窗口异常：") + error.what());
  }
}

// ---- Loading overlay

void TMainForm::ShowLoadingOverlay(const std::string& reason) {
  if (FLoadingPanel != nullptr) return;
  FLoadingStartTick = Ui::GetTickCount();
  FLoadingDotIndex = 0;

  FLoadingPanel = new Ui::TPanel(this);
  FLoadingPanel->SetParent(this);
  FLoadingPanel->SetAlign(Ui::TAlign::alClient);
  FLoadingPanel->SetCaption("");
  FLoadingPanel->SetBevelOuter(Ui::TBevelCut::bvNone);
  FLoadingPanel->SetBevelInner(Ui::TBevelCut::bvNone);
  FLoadingPanel->SetParentBackground(false);
  FLoadingPanel->SetColor(Ui::clWhite);

  FLoadingLabel = new Ui::TLabel(FLoadingPanel);
  FLoadingLabel->SetParent(FLoadingPanel);
  FLoadingLabel->SetAlign(Ui::TAlign::alClient);
  FLoadingLabel->SetAlignment(Ui::TAlignment::taCenter);
  FLoadingLabel->SetLayout(Ui::TTextLayout::tlCenter);
  FLoadingLabel->SetWordWrap(true);
  FLoadingLabel->SetTransparent(true);
  Ui::TFont font;
  font.Name = Font().Name;
  font.Size = kLoadingFontSize;
  font.Color = kLoadingTextColor;
  FLoadingLabel->SetFont(font);

  UpdateLoadingText();
  FLoadingPanel->BringToFront();

  FreeLoadingTimer();
  FTimerDelayNav = new Ui::TTimer(this);
  FTimerDelayNav->SetEnabled(false);
  FTimerDelayNav->SetInterval(kLoadingTimerInterval);
  FTimerDelayNav->SetOnTimer([this](Ui::TComponent*) { OnLoadingTimer(); });
  FTimerDelayNav->SetEnabled(true);

  Log("加载遮罩已显示，原因=" + reason);
}

void TMainForm::HideLoadingOverlay(const std::string& reason) {
  FreeLoadingTimer();
  const uint32_t elapsed = FLoadingStartTick != 0 ? Ui::GetTickCount() - FLoadingStartTick : 0;
  Ui::FreeAndNil(FLoadingLabel);
  Ui::FreeAndNil(FLoadingPanel);
  FLoadingStartTick = 0;
  FLoadingDotIndex = 0;
  Log("加载遮罩已隐藏，耗时=" + std::to_string(elapsed) + " ms，原因=" + reason);
}

void TMainForm::UpdateLoadingText() {
  if (FLoadingLabel == nullptr) return;
  FLoadingLabel->SetCaption(BuildLoadingText(Tr("loading.webview"), Tr("loading.wait"), FLoadingDotIndex,
                                             FLoadingStartTick, Ui::GetTickCount()));
}

void TMainForm::OnLoadingTimer() {
  if (FLoadingPanel != nullptr) {
    ++FLoadingDotIndex;
    UpdateLoadingText();
  } else {
    FreeLoadingTimer();
  }
}

void TMainForm::FreeLoadingTimer() {
  if (FTimerDelayNav == nullptr) return;
  FTimerDelayNav->SetEnabled(false);
  Ui::FreeAndNil(FTimerDelayNav);
}

// ---- Web view cache folder

std::string GetWebViewCacheFolder() {
  using Platform::JoinPath;
  const auto localAppData = Platform::GetKnownFolder(Platform::TKnownFolder::LocalAppData);
  if (localAppData && !localAppData->empty()) return JoinPath(JoinPath(*localAppData, "Tuvarin"), "WebView2Cache");
  return JoinPath(JoinPath(JoinPath(JoinPath(Platform::GetHomeFolder(), "AppData"), "Local"), "Tuvarin"),
                  "WebView2Cache");
}
