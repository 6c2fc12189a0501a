#pragma once
// A user-interface backend without a display, for tests: it records what the layer
// asks of each control and lets the test play the platform's part (the clock, the
// user's language, timers firing, a click on the tray icon, a failing tray).

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/TrayIcon.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UiBackend.h"

namespace TestSupport {

class TScriptedUiBackend;

// What the layer told one control's peer.
struct TScriptedControl {
  enum class TKind { Form, Panel, Label };
  TKind Kind = TKind::Form;
  Ui::TControl* Control = nullptr;
  TScriptedControl* Parent = nullptr;
  std::vector<TScriptedControl*> Children;  // z-order, last on top
  Ui::TAlign Align = Ui::TAlign::alNone;
  bool Visible = false;
  Ui::TColor Color = 0;
  bool RightToLeft = false;
  int InvalidateCount = 0;
  int UpdateCount = 0;
  // Form
  std::string Caption;
  int Width = 0;
  int Height = 0;
  Ui::TPosition Position = Ui::TPosition::poDesigned;
  Ui::TWindowState WindowState = Ui::TWindowState::wsNormal;
  int FocusCount = 0;
  int ShowCount = 0;  // how often it went from hidden to visible
  std::vector<uint32_t> DefaultHandled;  // messages left to the platform
  // Panel
  Ui::TBevelCut BevelOuter = Ui::TBevelCut::bvRaised;
  Ui::TBevelCut BevelInner = Ui::TBevelCut::bvNone;
  bool ParentBackground = true;
  // Label (the panel's Caption shares the field above)
  std::string Text;
  Ui::TTextStyle TextStyle;

  bool IsTopmostChild() const { return Parent != nullptr && !Parent->Children.empty() && Parent->Children.back() == this; }
};

struct TScriptedTimer {
  Ui::TTimer* Timer = nullptr;
  bool Running = false;
  uint32_t Interval = 0;
  uint32_t ElapsedInInterval = 0;
};

struct TScriptedTray {
  Ui::TTrayIcon* Icon = nullptr;
  bool Visible = false;
  std::string Hint;
  Ui::TIcon IconImage;
  // The menu's lines as the icon gave them.
  std::vector<std::string> Menu;
};

class TScriptedUiBackend : public Ui::IUiBackend {
 public:
  TScriptedUiBackend();
  ~TScriptedUiBackend() override;

  // ---- the platform's answers, set by the test
  uint32_t Tick = 1000;
  uint16_t UserLangId = 0x0409;
  uint16_t SystemLangId = 0x0409;
  Ui::TIcon AppIcon;
  bool TrayEmbedded = true;
  // False: the desktop does not report minimising (Wayland).
  bool MinimizeReported = true;
  // Non-empty: making a tray icon raises EUiError with this text.
  std::string TrayCreateError;
  // Non-empty: making a tray icon visible raises EUiError with this text.
  std::string TrayShowError;

  // ---- what happened
  std::vector<std::string> MessageBoxes;
  int ForegroundCount = 0;
  int AppToFrontCount = 0;
  int QuitCount = 0;
  int TrayIconsCreated = 0;

  // ---- the test plays the platform
  // Moves the clock on (wrapping at 32 bits) and fires every running timer whose
  // interval has passed, in order, as often as it has passed.
  void AdvanceTime(uint32_t milliseconds);
  // The first live form, panel, label, timer or tray icon (nullptr when none).
  TScriptedControl* FindControl(Ui::TControl* control) const;
  std::vector<TScriptedControl*> Live(TScriptedControl::TKind kind) const;
  std::vector<TScriptedTimer*> Timers() const;
  TScriptedTray* Tray() const;

  // ---- IUiBackend
  std::unique_ptr<Ui::IFormPeer> CreateFormPeer(Ui::TForm& form) override;
  std::unique_ptr<Ui::IPanelPeer> CreatePanelPeer(Ui::TPanel& panel) override;
  std::unique_ptr<Ui::ILabelPeer> CreateLabelPeer(Ui::TLabel& label) override;
  std::unique_ptr<Ui::ITimerPeer> CreateTimerPeer(Ui::TTimer& timer) override;
  std::unique_ptr<Ui::ITrayIconPeer> CreateTrayIconPeer(Ui::TTrayIcon& icon) override;
  void RunMessageLoop() override {}
  void QuitMessageLoop() override { ++QuitCount; }
  void ProcessMessages() override {}
  void WakeMessageLoop() override {}
  bool IsUiThread() override { return std::this_thread::get_id() == FUiThread; }
  void ShowMessageBox(const std::string& text) override { MessageBoxes.push_back(text); }
  void SetForegroundWindow(void*) override { ++ForegroundCount; }
  void BringApplicationToFront() override { ++AppToFrontCount; }
  Ui::TIcon ApplicationIcon() override { return AppIcon; }
  bool MinimizeIsReported() override { return MinimizeReported; }
  uint32_t TickCount() override { return Tick; }
  uint16_t UserDefaultUILanguage() override { return UserLangId; }
  uint16_t SystemDefaultUILanguage() override { return SystemLangId; }

 private:
  friend class TScriptedControlPeer;
  friend class TScriptedTimerPeer;
  friend class TScriptedTrayPeer;
  std::vector<TScriptedControl*> FControls;
  std::vector<TScriptedTimer*> FTimers;
  std::vector<TScriptedTray*> FTrays;
  std::thread::id FUiThread;
};

// Installs a fresh scripted backend in the application for the life of the object,
// and leaves the application without a backend afterwards.
class TScriptedUi {
 public:
  TScriptedUi();
  ~TScriptedUi();
  TScriptedUi(const TScriptedUi&) = delete;
  TScriptedUi& operator=(const TScriptedUi&) = delete;
  TScriptedUiBackend& operator*() const { return *FBackend; }
  TScriptedUiBackend* operator->() const { return FBackend; }

 private:
  TScriptedUiBackend* FBackend;
};

}  // namespace TestSupport
