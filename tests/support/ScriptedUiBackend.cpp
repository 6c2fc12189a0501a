/*
 * Stands in for the platform's user interface by keeping plain records instead of drawing windows.
 * A peer owns its record, enters the record's address in one of the backend's lists on
 * construction and takes it out on destruction, so the lists hold what is alive, in creation
 * order. Calls from the user-interface layer change the records, which tests read through
 * FindControl, Live, Timers and Tray. Peers keep references into the backend, so they must be
 * destroyed before it.
 */
#include "tests/support/ScriptedUiBackend.h"

#include <algorithm>

namespace TestSupport {

namespace {

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The parts that every control peer shares, over the interface of its kind.
template <class TInterface>
class TScriptedPeer : public TInterface {
 public:
  TScriptedPeer(std::vector<TScriptedControl*>& registry, TScriptedControl::TKind kind, Ui::TControl& control)
      : FRegistry(registry) {
    FState.Kind = kind;
    FState.Control = &control;
    // The list stores the address of a member, so the peer has to stay where it was built.
    FRegistry.push_back(&FState);
  }
  ~TScriptedPeer() override {
    // Children may outlive this peer, and their BringToFront follows Parent, so the link is
    // cleared here.
    for (TScriptedControl* child : FState.Children) child->Parent = nullptr;
    Erase(FRegistry, &FState);
  }

  void* NativeHandle() override { return &FState; }
  void InsertChild(Ui::IControlPeer& child) override {
    // The handle is cast back without a check, so a child peer must return a TScriptedControl from
    // NativeHandle, even one that is not a TScriptedPeer.
    auto* state = static_cast<TScriptedControl*>(child.NativeHandle());
    state->Parent = &FState;
    FState.Children.push_back(state);
  }
  void RemoveChild(Ui::IControlPeer& child) override {
    auto* state = static_cast<TScriptedControl*>(child.NativeHandle());
    state->Parent = nullptr;
    Erase(FState.Children, state);
  }
  void SetAlign(Ui::TAlign align) override { FState.Align = align; }
  void SetVisible(bool visible) override {
    // Counts changes from hidden to visible: show, show, hide, show gives a ShowCount of 2.
    if (visible && !FState.Visible) ++FState.ShowCount;
    FState.Visible = visible;
  }
  void SetColor(Ui::TColor color) override { FState.Color = color; }
  void SetRightToLeft(bool rightToLeft) override { FState.RightToLeft = rightToLeft; }
  void BringToFront() override {
    if (FState.Parent == nullptr) return;
    // The end of the parent's list is the top of the z-order: with A, B, C, raising A gives B, C,
    // A.
    auto& siblings = FState.Parent->Children;
    Erase(siblings, &FState);
    siblings.push_back(&FState);
  }
  void Invalidate() override { ++FState.InvalidateCount; }
  void Update() override { ++FState.UpdateCount; }

 protected:
  std::vector<TScriptedControl*>& FRegistry;
  TScriptedControl FState;
};

class TScriptedFormPeer : public TScriptedPeer<Ui::IFormPeer> {
 public:
  using TScriptedPeer::TScriptedPeer;
  void SetCaption(const std::string& caption) override { FState.Caption = caption; }
  void SetSize(int width, int height) override {
    FState.Width = width;
    FState.Height = height;
  }
  void SetPosition(Ui::TPosition position) override { FState.Position = position; }
  Ui::TWindowState WindowState() override { return FState.WindowState; }
  void SetWindowState(Ui::TWindowState state) override { FState.WindowState = state; }
  void SetFocus() override { ++FState.FocusCount; }
  void DefaultHandler(Ui::TMessage& message) override {
    FState.DefaultHandled.push_back(message.Msg);
    // Minimising is the one command acted on; other messages are just recorded. The mask ignores
    // the bits of WParam above the low 16.
    if (message.Msg == WM_SYSCOMMAND && (message.WParam & 0xFFFF) == SC_MINIMIZE)
      FState.WindowState = Ui::TWindowState::wsMinimized;
  }
};

class TScriptedPanelPeer : public TScriptedPeer<Ui::IPanelPeer> {
 public:
  using TScriptedPeer::TScriptedPeer;
  void SetCaption(const std::string& caption) override { FState.Caption = caption; }
  void SetBevels(Ui::TBevelCut outer, Ui::TBevelCut inner) override {
    FState.BevelOuter = outer;
    FState.BevelInner = inner;
  }
  void SetParentBackground(bool value) override { FState.ParentBackground = value; }
};

class TScriptedLabelPeer : public TScriptedPeer<Ui::ILabelPeer> {
 public:
  using TScriptedPeer::TScriptedPeer;
  void SetText(const std::string& text) override { FState.Text = text; }
  void SetTextStyle(const Ui::TTextStyle& style) override { FState.TextStyle = style; }
};

}  // namespace

// Stands outside the unnamed namespace so that it is the class the header names as a friend;
// otherwise it could not reach the private FTimers. The same holds for TScriptedTrayPeer and
// FTrays.
class TScriptedTimerPeer : public Ui::ITimerPeer {
 public:
  TScriptedTimerPeer(TScriptedUiBackend& backend, Ui::TTimer& timer) : FBackend(backend) {
    FState.Timer = &timer;
    FBackend.FTimers.push_back(&FState);
  }
  ~TScriptedTimerPeer() override { Erase(FBackend.FTimers, &FState); }
  // Starting a timer that already runs begins a full interval again.
  void Start(uint32_t intervalMs) override {
    FState.Running = true;
    FState.Interval = intervalMs;
    FState.ElapsedInInterval = 0;
  }
  void Stop() override { FState.Running = false; }

 private:
  TScriptedUiBackend& FBackend;
  TScriptedTimer FState;
};

class TScriptedTrayPeer : public Ui::ITrayIconPeer {
 public:
  TScriptedTrayPeer(TScriptedUiBackend& backend, Ui::TTrayIcon& icon) : FBackend(backend) {
    FState.Icon = &icon;
    FBackend.FTrays.push_back(&FState);
  }
  ~TScriptedTrayPeer() override { Erase(FBackend.FTrays, &FState); }
  void SetVisible(bool visible) override {
    // Raises before the record changes, so a failed show leaves Visible as it was. Hiding does not
    // raise.
    if (visible && !FBackend.TrayShowError.empty()) throw Ui::EUiError(FBackend.TrayShowError);
    FState.Visible = visible;
  }
  void SetHint(const std::string& hint) override { FState.Hint = hint; }
  void SetIcon(const Ui::TIcon& icon) override { FState.IconImage = icon; }
  bool Embedded() override { return FBackend.TrayEmbedded; }
  void SetMenu(const std::vector<std::string>& captions) override { FState.Menu = captions; }

 private:
  TScriptedUiBackend& FBackend;
  TScriptedTray FState;
};

// The thread that constructs the backend becomes the one IsUiThread accepts.
TScriptedUiBackend::TScriptedUiBackend() : FUiThread(std::this_thread::get_id()) {}

TScriptedUiBackend::~TScriptedUiBackend() = default;

std::unique_ptr<Ui::IFormPeer> TScriptedUiBackend::CreateFormPeer(Ui::TForm& form) {
  return std::make_unique<TScriptedFormPeer>(FControls, TScriptedControl::TKind::Form, form);
}

std::unique_ptr<Ui::IPanelPeer> TScriptedUiBackend::CreatePanelPeer(Ui::TPanel& panel) {
  return std::make_unique<TScriptedPanelPeer>(FControls, TScriptedControl::TKind::Panel, panel);
}

std::unique_ptr<Ui::ILabelPeer> TScriptedUiBackend::CreateLabelPeer(Ui::TLabel& label) {
  return std::make_unique<TScriptedLabelPeer>(FControls, TScriptedControl::TKind::Label, label);
}

std::unique_ptr<Ui::ITimerPeer> TScriptedUiBackend::CreateTimerPeer(Ui::TTimer& timer) {
  return std::make_unique<TScriptedTimerPeer>(*this, timer);
}

std::unique_ptr<Ui::ITrayIconPeer> TScriptedUiBackend::CreateTrayIconPeer(Ui::TTrayIcon& icon) {
  // Raises before counting, so TrayIconsCreated leaves out refused icons.
  if (!TrayCreateError.empty()) throw Ui::EUiError(TrayCreateError);
  ++TrayIconsCreated;
  return std::make_unique<TScriptedTrayPeer>(*this, icon);
}

// Events run inside this call. With timers of 300 and 500 ms started just before, advancing by
// 1000 fires them at 300, 500, 600, 900 and 1000. Timers due in the same millisecond fire in
// creation order, and an interval of 0 fires on every step, as 1 does.
void TScriptedUiBackend::AdvanceTime(uint32_t milliseconds) {
  // One millisecond at a time keeps the order of several timers right and is cheap
  // enough for the spans tests use.
  for (uint32_t step = 0; step < milliseconds; ++step) {
    ++Tick;
    // A copy: a timer event may free timers.
    const std::vector<TScriptedTimer*> timers = FTimers;
    for (TScriptedTimer* timer : timers) {
      // Looks the address up before reading Running, because an earlier event in this step may
      // have freed the timer.
      if (std::find(FTimers.begin(), FTimers.end(), timer) == FTimers.end() || !timer->Running) continue;
      if (++timer->ElapsedInInterval < timer->Interval) continue;
      // Cleared before the event runs, since the event may free this timer or start it afresh.
      timer->ElapsedInInterval = 0;
      timer->Timer->Timer();
    }
  }
}

TScriptedControl* TScriptedUiBackend::FindControl(Ui::TControl* control) const {
  for (TScriptedControl* state : FControls)
    if (state->Control == control) return state;
  return nullptr;
}

// The list is a copy in creation order, but its pointers are valid only while the peers behind
// them live.
std::vector<TScriptedControl*> TScriptedUiBackend::Live(TScriptedControl::TKind kind) const {
  std::vector<TScriptedControl*> found;
  for (TScriptedControl* state : FControls)
    if (state->Kind == kind) found.push_back(state);
  return found;
}

std::vector<TScriptedTimer*> TScriptedUiBackend::Timers() const { return FTimers; }

TScriptedTray* TScriptedUiBackend::Tray() const { return FTrays.empty() ? nullptr : FTrays.front(); }

TScriptedUi::TScriptedUi() {
  auto backend = std::make_unique<TScriptedUiBackend>();
  // Takes the address before ownership moves to the application, as the unique_ptr is empty
  // afterwards.
  FBackend = backend.get();
  Ui::Application->SetBackend(std::move(backend));
}

TScriptedUi::~TScriptedUi() { Ui::Application->SetBackend(nullptr); }

}  // namespace TestSupport

// The test programs link this backend as their platform's.
std::unique_ptr<Ui::IUiBackend> Ui::CreatePlatformUiBackend() { return std::make_unique<TestSupport::TScriptedUiBackend>(); }
