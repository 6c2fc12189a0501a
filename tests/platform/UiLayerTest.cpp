// The portable user-interface layer on the scripted backend: ownership, the control
// tree, timers and the hand-over from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "tests/support/ScriptedUiBackend.h"

namespace {

using Kind = TestSupport::TScriptedControl::TKind;

// Counts its own destruction.
class TProbe : public Ui::TComponent {
 public:
  TProbe(Ui::TComponent* owner, int& destroyed) : Ui::TComponent(owner), FDestroyed(destroyed) {}
  ~TProbe() override { ++FDestroyed; }

 private:
  // A reference to the test's counter, which must outlive every probe.
  int& FDestroyed;
};

TEST(UiComponents, OwnedComponentsDieWithTheirOwnerUnlessFreedBefore) {
  int destroyed = 0;
  auto* owner = new TProbe(nullptr, destroyed);
  auto* first = new TProbe(owner, destroyed);
  auto* second = new TProbe(first, destroyed);  // owned by an owned one
  new TProbe(owner, destroyed);
  // Only direct components count: `first` and the unnamed one. `second` belongs to `first`.
  EXPECT_EQ(owner->ComponentCount(), 2u);
  Ui::FreeAndNil(first);  // takes `second` with it and leaves the owner's list
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(owner->ComponentCount(), 1u);
  delete owner;
  // The two freed before plus the owner and the unnamed probe make four; a component freed twice
  // would make it more.
  EXPECT_EQ(destroyed, 4);
  (void)second;
}

TEST(UiControls, ChildrenFollowParentReadingOrderAndDieWithTheParent) {
  TestSupport::TScriptedUi ui;
  Ui::TForm form(nullptr);
  auto* panel = new Ui::TPanel(&form);
  panel->SetParent(&form);
  auto* label = new Ui::TLabel(nullptr);  // no owner: only its parent frees it
  label->SetParent(panel);
  // Set on the form alone, the order has to pass through the panel to reach the label.
  form.SetBiDiMode(Ui::TBiDiMode::bdRightToLeft);
  EXPECT_TRUE(ui->FindControl(panel)->RightToLeft);
  EXPECT_TRUE(ui->FindControl(label)->RightToLeft);
  label->SetBiDiMode(Ui::TBiDiMode::bdLeftToRight);  // its own from now on
  // Switched away and back, so that a real change comes down from the form after the label has
  // chosen its own order.
  form.SetBiDiMode(Ui::TBiDiMode::bdLeftToRight);
  form.SetBiDiMode(Ui::TBiDiMode::bdRightToLeft);
  EXPECT_FALSE(ui->FindControl(label)->RightToLeft);

  // The newest child starts on top, so the panel has to be raised explicitly to pass it.
  auto* second = new Ui::TPanel(&form);
  second->SetParent(&form);
  EXPECT_TRUE(ui->FindControl(second)->IsTopmostChild());
  panel->BringToFront();
  EXPECT_TRUE(ui->FindControl(panel)->IsTopmostChild());

  delete panel;
  EXPECT_EQ(ui->Live(Kind::Label).size(), 0u);
  // Only `second` is left in both lists: the deleted panel has taken itself out as a child and as
  // an owned component.
  EXPECT_EQ(form.ControlCount(), 1u);
  EXPECT_EQ(form.ComponentCount(), 1u);
}

TEST(UiForms, ShowRaisesDoShowBeforeTheWindowIsVisibleAndOnlyWhenHidden) {
  TestSupport::TScriptedUi ui;
  struct TShowProbe : Ui::TForm {
    using Ui::TForm::TForm;
    // One entry for each DoShow, holding what the backend said of the window at that moment. Three
    // calls of Show give two entries, because the second finds the form already visible.
    std::vector<bool> VisibleAtDoShow;
    TestSupport::TScriptedUiBackend* Backend = nullptr;
    void DoShow() override { VisibleAtDoShow.push_back(Backend->FindControl(this)->Visible); }
  } form(nullptr);
  // Must be set before the first Show, since DoShow reads through it.
  form.Backend = &*ui;
  form.Show();
  form.Show();
  form.Hide();
  form.Show();
  EXPECT_EQ(form.VisibleAtDoShow, (std::vector<bool>{false, false}));
}

TEST(UiForms, ExceptionInDoShowIsReportedAndTheWindowShownAllTheSame) {
  TestSupport::TScriptedUi ui;
  struct TFailingForm : Ui::TForm {
    using Ui::TForm::TForm;
    // The exception must not leave Show: its text ends up in a message box and the window is still
    // made visible.
    void DoShow() override { throw std::runtime_error("start-up broke"); }
  } form(nullptr);
  form.Show();
  EXPECT_TRUE(ui->FindControl(&form)->Visible);
  EXPECT_EQ(ui->MessageBoxes, std::vector<std::string>{"start-up broke"});
}

TEST(UiTimers, RunOnlyWhenEnabledWithIntervalAndEventAndMayFreeThemselves) {
  TestSupport::TScriptedUi ui;
  Ui::TForm form(nullptr);
  int fired = 0;
  auto* timer = new Ui::TTimer(&form);
  EXPECT_FALSE(timer->Running());  // no event yet
  timer->SetInterval(100);
  // The third event frees the timer from inside its own handler, so the timer must not touch
  // itself after the handler returns. The captured variable is the test's own, which FreeAndNil
  // sets to null.
  timer->SetOnTimer([&](Ui::TComponent*) {
    if (++fired == 3) Ui::FreeAndNil(timer);
  });
  EXPECT_TRUE(timer->Running());
  timer->SetEnabled(false);
  ui->AdvanceTime(1000);
  EXPECT_EQ(fired, 0);
  timer->SetEnabled(true);
  // 1000 at an interval of 100 has room for ten events; the count stops at three because the timer
  // is gone by then.
  ui->AdvanceTime(1000);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(timer, nullptr);
  EXPECT_EQ(form.ComponentCount(), 0u);
}

TEST(UiApplication, SynchronizeRunsWorkOnTheUiThreadAndWaitsForIt) {
  TestSupport::TScriptedUi ui;
  const std::thread::id uiThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> done{false};
  bool result = false;
  std::thread worker([&] {
    result = Ui::Application->Synchronize([&] { ranOn = std::this_thread::get_id(); });
    done = true;
  });
  // The worker waits inside Synchronize until this thread has run its work, so messages are pumped
  // here first. Joining at once would leave both threads waiting for each other.
  while (!done) {
    Ui::Application->ProcessMessages();
    std::this_thread::yield();
  }
  worker.join();
  // A plain bool is enough: the worker writes it before it ends, and join comes before this read.
  EXPECT_TRUE(result);
  EXPECT_EQ(ranOn, uiThread);
  // On the user-interface thread itself it runs at once.
  bool ranHere = false;
  EXPECT_TRUE(Ui::Application->Synchronize([&] { ranHere = true; }));
  EXPECT_TRUE(ranHere);
}

TEST(UiApplication, SynchronizeAfterTheLoopEndedDropsTheWork) {
  TestSupport::TScriptedUi ui;
  std::atomic<bool> started{false};
  bool result = true;
  bool ran = false;
  std::thread worker([&] {
    // This says only that the thread is running. Synchronize may be called before or after the
    // loop below ends, and the work has to be dropped in either case.
    started = true;
    result = Ui::Application->Synchronize([&] { ran = true; });
  });
  while (!started) std::this_thread::yield();
  Ui::Application->Run();  // no main form: the loop ends at once, pending work is dropped
  // Returns only if Synchronize lets its caller go when the work is dropped; a worker left waiting
  // would hang the test here.
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(result);
  // This call surely comes after the loop has ended. Nobody pumps messages any more, so
  // Synchronize must answer false by itself instead of waiting.
  std::thread late([&] { result = Ui::Application->Synchronize([&] { ran = true; }); });
  late.join();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(result);
}

}  // namespace
