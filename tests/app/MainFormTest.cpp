// The main window's behaviour on the scripted backend: the test plays the user and
// the platform (clock, timers, tray, language).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/UMainForm.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "tests/support/ScriptedUiBackend.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::TScriptedControl;
using Kind = TestSupport::TScriptedControl::TKind;

const std::string kOverlayShown = "加载遮罩已显示，原因=EnsureWebViewCreated: 初始化 WebView2";
const std::string kMinimised = "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。";
const std::string kRestored = "从托盘恢复：主窗口已显示。";
const std::string kDoShow = "DoShow 触发：准备一次性初始化 WebView。";

class MainFormTest : public ::testing::Test {
 protected:
  // The trace messages written so far, without their time stamps.
  std::vector<std::string> Traces() const {
    std::vector<std::string> messages;
    for (const std::string& line : FCapture.Lines()) messages.push_back(line.size() > 26 ? line.substr(26) : line);
    return messages;
  }
  size_t CountTrace(const std::string& message) const {
    const auto traces = Traces();
    return static_cast<size_t>(std::count(traces.begin(), traces.end(), message));
  }
  std::unique_ptr<TMainForm> MakeForm() { return std::make_unique<TMainForm>(nullptr); }
  TScriptedControl* Window() const { return FUi->Live(Kind::Form).at(0); }
  TScriptedControl* Panel() const {
    const auto panels = FUi->Live(Kind::Panel);
    return panels.empty() ? nullptr : panels[0];
  }
  TScriptedControl* Label() const {
    const auto labels = FUi->Live(Kind::Label);
    return labels.empty() ? nullptr : labels[0];
  }
  void DoubleClickTray() { FUi->Tray()->Icon->DblClick(); }

  TestSupport::TScriptedUi FUi;
  TestSupport::TDebugCapture FCapture;
};

TEST_F(MainFormTest, ConstructionSetsUpWindowAndTrayWithoutShowing) {
  FUi->UserLangId = 0x0804;
  auto form = MakeForm();
  const TScriptedControl* window = Window();
  EXPECT_EQ(window->Caption, "Pellokin防沉迷系统");
  EXPECT_EQ(window->Width, 1280);
  EXPECT_EQ(window->Height, 820);
  EXPECT_EQ(window->Position, Ui::TPosition::poScreenCenter);
  EXPECT_EQ(window->Color, Ui::clWhite);
  EXPECT_FALSE(window->RightToLeft);
  EXPECT_FALSE(window->Visible);
  EXPECT_EQ(form->UiLanguage(), "zh-CN");

  const TestSupport::TScriptedTray* tray = FUi->Tray();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->Visible);
  EXPECT_EQ(tray->Hint, "Pellokin防沉迷系统");
  EXPECT_EQ(tray->Icon->BalloonTitle(), "Pellokin防沉迷系统");
  EXPECT_EQ(tray->Icon->BalloonHint(), "双击此处可恢复窗口显示");
  EXPECT_EQ(tray->IconImage.Handle, 0);  // no application icon: the tray's default stays

  EXPECT_EQ(Traces(), (std::vector<std::string>{"UI 语言初始化完成：zh-CN", "主窗体构造完成，准备提前启动 WebView2 Loader。",
                                                "托盘图标已创建并显示在任务栏右下角。",
                                                "构造函数：WebView2 Loader 已提前启动（与窗体显示并行）。"}));
  EXPECT_TRUE(FUi->MessageBoxes.empty());
}

TEST_F(MainFormTest, TrayTakesTheApplicationIconOnlyWhenThereIsOne) {
  for (const intptr_t handle : {intptr_t{0}, intptr_t{-1}, intptr_t{0x1234}}) {
    FUi->AppIcon.Handle = handle;
    auto form = MakeForm();
    EXPECT_EQ(FUi->Tray()->IconImage.Handle, handle == 0x1234 ? 0x1234 : 0) << handle;
  }
}

TEST_F(MainFormTest, ArabicGivesRightToLeftWindowAndOverlay) {
  FUi->UserLangId = 0x0C01;
  auto form = MakeForm();
  EXPECT_EQ(Window()->Caption, "نظام Pellokin لمكافحة الإدمان");
  EXPECT_TRUE(Window()->RightToLeft);
  EXPECT_EQ(form->BiDiMode(), Ui::TBiDiMode::bdRightToLeft);
  EXPECT_FALSE(form->ParentBiDiMode());
  form->Show();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Panel()->RightToLeft);
  EXPECT_TRUE(Label()->RightToLeft);
}

TEST_F(MainFormTest, TrayFailureLeavesWindowWithoutTray) {
  for (const bool failOnShow : {false, true}) {
    FUi->TrayCreateError = failOnShow ? "" : "no tray here";
    FUi->TrayShowError = failOnShow ? "tray refused" : "";
    {
      auto form = MakeForm();
      EXPECT_EQ(FUi->Tray(), nullptr);  // an icon that was made is freed again
      EXPECT_EQ(CountTrace(std::string("托盘图标创建失败（不影响主功能）：") + (failOnShow ? "tray refused" : "no tray here")),
                1u);
      EXPECT_EQ(CountTrace("托盘图标已创建并显示在任务栏右下角。"), 0u);
      EXPECT_EQ(Window()->Caption, "Pellokin Anti-Addiction System");
      // Nothing could bring a hidden window back: the window minimises as usual.
      form->Show();
      form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
      EXPECT_TRUE(Window()->Visible);
      EXPECT_EQ(Window()->WindowState, Ui::TWindowState::wsMinimized);
      EXPECT_EQ(CountTrace(kMinimised), 0u);
    }
  }
}

TEST_F(MainFormTest, MinimiseHidesToTrayAndDoubleClickRestores) {
  auto form = MakeForm();
  form->Show();
  ASSERT_TRUE(Window()->Visible);
  EXPECT_EQ(form->Perform(WM_SYSCOMMAND, SC_MINIMIZE), 0);
  EXPECT_FALSE(Window()->Visible);
  EXPECT_EQ(Window()->WindowState, Ui::TWindowState::wsNormal);  // hidden, not minimised
  EXPECT_TRUE(Window()->DefaultHandled.empty());                  // not passed on
  EXPECT_TRUE(FUi->Tray()->Visible);
  EXPECT_EQ(CountTrace(kMinimised), 1u);

  DoubleClickTray();
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(Window()->ShowCount, 2);
  EXPECT_EQ(CountTrace(kRestored), 1u);
  EXPECT_EQ(CountTrace(kDoShow), 2u);  // each return raises DoShow again
  EXPECT_EQ(FUi->ForegroundCount, 1);
  EXPECT_EQ(FUi->AppToFrontCount, 1);
  EXPECT_EQ(Window()->FocusCount, 1);
  // The web view start-up ran once: one overlay.
  EXPECT_EQ(CountTrace(kOverlayShown), 1u);
}

TEST_F(MainFormTest, MinimiseCommandComparesAllSixteenBitsAsTheyAre) {
  auto form = MakeForm();
  form->Show();
  // 0xF021 would be SC_MINIMIZE with its low four bits cleared; it is not taken for it.
  form->Perform(WM_SYSCOMMAND, 0xF021);
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(Window()->DefaultHandled, std::vector<uint32_t>{WM_SYSCOMMAND});
  // Bits above the low 16 do not matter.
  form->Perform(WM_SYSCOMMAND, 0x1F020);
  EXPECT_FALSE(Window()->Visible);
}

TEST_F(MainFormTest, MinimiseWithoutNotificationAreaMinimisesNormally) {
  FUi->TrayEmbedded = false;
  auto form = MakeForm();
  form->Show();
  form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(Window()->WindowState, Ui::TWindowState::wsMinimized);
  EXPECT_EQ(CountTrace(kMinimised), 0u);
}

TEST_F(MainFormTest, DoubleClickOnVisibleWindowOnlyBringsItToFront) {
  auto form = MakeForm();
  form->Show();
  const size_t traces = Traces().size();
  DoubleClickTray();
  EXPECT_EQ(Traces().size(), traces);
  EXPECT_EQ(Window()->ShowCount, 1);
  EXPECT_EQ(FUi->ForegroundCount, 1);
  EXPECT_EQ(Window()->FocusCount, 1);
}

TEST_F(MainFormTest, SecondStartBringsTheHiddenWindowBack) {
  auto form = MakeForm();
  form->Show();
  form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(Window()->Visible);
  form->HandleSecondStart();
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(Window()->WindowState, Ui::TWindowState::wsNormal);
  EXPECT_EQ(FUi->ForegroundCount, 1);
  EXPECT_EQ(FUi->AppToFrontCount, 1);
  EXPECT_EQ(Window()->FocusCount, 1);
  EXPECT_EQ(CountTrace("程序再次启动：恢复已运行的主窗口。"), 1u);
  EXPECT_EQ(CountTrace(kRestored), 1u);
}

// Without a notification area minimising leaves the window minimised: a second start
// restores it as well.
TEST_F(MainFormTest, SecondStartRestoresAMinimisedWindow) {
  FUi->TrayEmbedded = false;
  auto form = MakeForm();
  form->Show();
  form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_EQ(Window()->WindowState, Ui::TWindowState::wsMinimized);
  form->HandleSecondStart();
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(Window()->WindowState, Ui::TWindowState::wsNormal);
  EXPECT_EQ(Window()->ShowCount, 1);
  EXPECT_EQ(FUi->ForegroundCount, 1);
  EXPECT_EQ(Window()->FocusCount, 1);
}

TEST_F(MainFormTest, PowerBroadcastIsAnsweredAndNotPassedOn) {
  auto form = MakeForm();
  for (const uintptr_t event : {PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC})
    EXPECT_EQ(form->Perform(WM_POWERBROADCAST, event), 1);
  EXPECT_TRUE(Window()->DefaultHandled.empty());
}

TEST_F(MainFormTest, FirstShowCoversTheWindowWithTheOverlay) {
  FUi->UserLangId = 0x0411;  // Japanese: the loading text begins with a blank
  auto form = MakeForm();
  form->Show();
  const TScriptedControl* panel = Panel();
  const TScriptedControl* label = Label();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(panel->Parent, Window());
  EXPECT_TRUE(panel->IsTopmostChild());
  EXPECT_EQ(panel->Align, Ui::TAlign::alClient);
  EXPECT_EQ(panel->Color, Ui::clWhite);
  EXPECT_FALSE(panel->ParentBackground);
  EXPECT_EQ(panel->BevelOuter, Ui::TBevelCut::bvNone);
  EXPECT_EQ(panel->BevelInner, Ui::TBevelCut::bvNone);
  EXPECT_EQ(panel->Caption, "");
  EXPECT_EQ(label->Parent, panel);
  EXPECT_EQ(label->Align, Ui::TAlign::alClient);
  EXPECT_EQ(label->TextStyle.Alignment, Ui::TAlignment::taCenter);
  EXPECT_EQ(label->TextStyle.Layout, Ui::TTextLayout::tlCenter);
  EXPECT_TRUE(label->TextStyle.WordWrap);
  EXPECT_TRUE(label->TextStyle.Transparent);
  EXPECT_EQ(label->TextStyle.Font.Size, 14);
  EXPECT_EQ(label->TextStyle.Font.Color, 0x1F2937u);
  EXPECT_EQ(label->TextStyle.Font.Name, form->Font().Name);
  EXPECT_EQ(label->Text, " を読み込み中...\r\nしばらくお待ちください...");
  ASSERT_EQ(FUi->Timers().size(), 1u);
  EXPECT_TRUE(FUi->Timers()[0]->Running);
  EXPECT_EQ(FUi->Timers()[0]->Interval, 350u);
  // The overlay is shown before the window reaches the screen, over the web view's
  // window parent.
  const auto traces = Traces();
  const auto doShow = std::find(traces.begin(), traces.end(), kDoShow);
  ASSERT_GE(traces.end() - doShow, 4);
  EXPECT_EQ(std::vector<std::string>(doShow, doShow + 4),
            (std::vector<std::string>{kDoShow, "WebView 初始化：开始。", "WebView 初始化：WindowParent 创建完成。",
                                      kOverlayShown}));
}

TEST_F(MainFormTest, OverlayAnimatesEvery350msAndCountsSecondsFrom8s) {
  auto form = MakeForm();
  form->Show();
  EXPECT_EQ(Label()->Text, "Loading ...\r\nPlease wait...");
  FUi->AdvanceTime(349);
  EXPECT_EQ(Label()->Text, "Loading ...\r\nPlease wait...");
  FUi->AdvanceTime(1);
  EXPECT_EQ(Label()->Text, "Loading ....\r\nPlease wait...");
  FUi->AdvanceTime(350);
  EXPECT_EQ(Label()->Text, "Loading .....\r\nPlease wait...");
  FUi->AdvanceTime(350);
  EXPECT_EQ(Label()->Text, "Loading ......\r\nPlease wait...");
  FUi->AdvanceTime(350);
  EXPECT_EQ(Label()->Text, "Loading ...\r\nPlease wait...");
  // Ticks at 7700 and 8050 ms: the second one shows the seconds.
  FUi->AdvanceTime(7700 - 1400);
  EXPECT_EQ(Label()->Text, "Loading .....\r\nPlease wait...");
  FUi->AdvanceTime(350);
  EXPECT_EQ(Label()->Text, "Loading ......\r\nPlease wait... (8s)");
}

TEST_F(MainFormTest, OverlayElapsedTimeSurvivesTickCountWrap) {
  FUi->Tick = 0xFFFFFFFFu - 1000;
  auto form = MakeForm();
  form->Show();
  FUi->AdvanceTime(9100);  // 26 ticks, the clock wrapped on the way
  EXPECT_EQ(Label()->Text, "Loading .....\r\nPlease wait... (9s)");
  form->HideLoadingOverlay("test");
  EXPECT_EQ(CountTrace("加载遮罩已隐藏，耗时=9100 ms，原因=test"), 1u);
}

TEST_F(MainFormTest, SecondShowKeepsTheFirstOverlay) {
  auto form = MakeForm();
  form->Show();
  FUi->AdvanceTime(8050);  // the 23rd tick shows the seconds
  form->ShowLoadingOverlay("again");
  EXPECT_EQ(FUi->Live(Kind::Panel).size(), 1u);
  EXPECT_EQ(FUi->Timers().size(), 1u);
  EXPECT_EQ(CountTrace("加载遮罩已显示，原因=again"), 0u);
  EXPECT_NE(Label()->Text.find("(8s)"), std::string::npos);  // the first start time stands
}

TEST_F(MainFormTest, HideRemovesOverlayAndTimerAndTracesTheTime) {
  auto form = MakeForm();
  form->Show();
  FUi->AdvanceTime(1234);
  form->HideLoadingOverlay("OnBrowserWebMessageReceived: 收到前端消息");
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(Label(), nullptr);
  EXPECT_TRUE(FUi->Timers().empty());
  EXPECT_EQ(Window()->Children.size(), 1u);  // the web view's window parent
  EXPECT_EQ(CountTrace("加载遮罩已隐藏，耗时=1234 ms，原因=OnBrowserWebMessageReceived: 收到前端消息"), 1u);

  // Again, with nothing shown: 0 ms, and nothing else changes.
  FUi->AdvanceTime(5000);
  form->HideLoadingOverlay("again");
  EXPECT_EQ(CountTrace("加载遮罩已隐藏，耗时=0 ms，原因=again"), 1u);
  EXPECT_EQ(form->ComponentCount(), 4u);  // the tray icon, the loader, the window parent, the browser
  // A later show makes a fresh overlay that starts from the current time.
  form->ShowLoadingOverlay("later");
  EXPECT_EQ(Label()->Text, "Loading ...\r\nPlease wait...");
}

TEST_F(MainFormTest, DestructionTakesTheOwnedComponents) {
  auto form = MakeForm();
  form->Show();
  ASSERT_NE(FUi->Tray(), nullptr);
  form.reset();
  EXPECT_EQ(FUi->Tray(), nullptr);
  EXPECT_TRUE(FUi->Timers().empty());
  EXPECT_TRUE(FUi->Live(Kind::Form).empty());
  EXPECT_TRUE(FUi->Live(Kind::Panel).empty());
  EXPECT_TRUE(FUi->Live(Kind::Label).empty());
}

TEST_F(MainFormTest, ClosingTheMainFormEndsTheMessageLoop) {
  auto* form = Ui::Application->CreateForm<TMainForm>();
  ASSERT_EQ(Ui::Application->MainForm(), form);
  form->Show();
  form->Perform(WM_CLOSE);
  EXPECT_FALSE(Window()->Visible);
  EXPECT_TRUE(Ui::Application->Terminated());
  EXPECT_EQ(FUi->QuitCount, 1);
  Ui::Application->Run();  // returns at once and frees the forms
  EXPECT_TRUE(FUi->Live(Kind::Form).empty());
  EXPECT_EQ(FUi->Tray(), nullptr);
}

// The icon's menu: Show brings the hidden window back as a click on the icon does, Quit
// ends the program as the close button does. Its lines are in the window's language.
TEST_F(MainFormTest, TrayMenuShowsTheWindowAndQuitsAsTheCloseButtonDoes) {
  FUi->UserLangId = 0x0407;
  auto* form = Ui::Application->CreateForm<TMainForm>();
  EXPECT_EQ(FUi->Tray()->Menu, (std::vector<std::string>{"Anzeigen", "Beenden"}));
  form->Show();
  form->Perform(WM_SYSCOMMAND, SC_MINIMIZE);
  ASSERT_FALSE(Window()->Visible);

  FUi->Tray()->Icon->MenuItemClick(0);
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(CountTrace(kRestored), 1u);
  EXPECT_EQ(FUi->ForegroundCount, 1);
  EXPECT_FALSE(Ui::Application->Terminated());

  FUi->Tray()->Icon->MenuItemClick(5);  // no such line: nothing happens
  EXPECT_FALSE(Ui::Application->Terminated());
  FUi->Tray()->Icon->MenuItemClick(1);
  EXPECT_FALSE(Window()->Visible);
  EXPECT_TRUE(Ui::Application->Terminated());
  EXPECT_EQ(FUi->QuitCount, 1);
  Ui::Application->Run();  // returns at once and frees the forms
  EXPECT_TRUE(FUi->Live(Kind::Form).empty());
}

// Where the desktop does not report minimising (Wayland), the menu has Hide between Show
// and Quit: it hides the window into the tray while a panel shows the icon, and does
// nothing without one (nothing could bring the window back).
TEST_F(MainFormTest, TrayMenuHidesTheWindowWhereMinimiseIsNotReported) {
  FUi->UserLangId = 0x0407;
  FUi->MinimizeReported = false;
  auto* form = Ui::Application->CreateForm<TMainForm>();
  EXPECT_EQ(FUi->Tray()->Menu, (std::vector<std::string>{"Anzeigen", "Ausblenden", "Beenden"}));
  form->Show();

  FUi->TrayEmbedded = false;
  FUi->Tray()->Icon->MenuItemClick(1);
  EXPECT_TRUE(Window()->Visible);

  FUi->TrayEmbedded = true;
  FUi->Tray()->Icon->MenuItemClick(1);
  EXPECT_FALSE(Window()->Visible);
  EXPECT_FALSE(Ui::Application->Terminated());
  FUi->Tray()->Icon->MenuItemClick(0);
  EXPECT_TRUE(Window()->Visible);
  EXPECT_EQ(CountTrace(kRestored), 1u);
  FUi->Tray()->Icon->MenuItemClick(2);
  EXPECT_TRUE(Ui::Application->Terminated());
  Ui::Application->Run();
}

TEST(WebViewCacheFolder, BelowLocalAppDataElseBelowTheProfile) {
  TestSupport::TTempFolder folder;
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, folder.Path());
  const std::string sep(1, Platform::PathDelimiter());
  EXPECT_EQ(GetWebViewCacheFolder(), folder.Path() + sep + "Tuvarin" + sep + "WebView2Cache");
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::string());
  EXPECT_EQ(GetWebViewCacheFolder(), Platform::JoinPath(Platform::GetHomeFolder(), "AppData") + sep + "Local" + sep +
                                         "Tuvarin" + sep + "WebView2Cache");
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
  EXPECT_FALSE(Platform::DirectoryExists(folder.Join("Tuvarin")));  // computes only, creates nothing
}

}  // namespace
