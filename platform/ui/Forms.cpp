/*
 * Shows, hides and closes forms, and runs the application object that holds the backend, the
 * message loop and the hand-over of work to the UI thread. Initialize or SetBackend has to supply
 * a backend first, or Backend() throws. Other threads call Synchronize, which queues work under
 * FSyncMutex, wakes the loop and waits until RunSynchronizedWork has run it. Once Run closes the
 * queue, their calls return false.
 */
#include "platform/ui/Forms.h"

#include <string>

#include "platform/DebugOutput.h"
#include "platform/ui/UiBackend.h"

namespace Ui {

// ---- TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisibleField(false);  // a form appears only when shown
  // AttachPeer sends the visibility to the peer, so the field has to be set before it.
  AttachPeer(UiBackend().CreateFormPeer(*this));
}

TForm::~TForm() {
  // Every owned component goes while the window still exists.
  DestroyComponents();
}

IFormPeer& TForm::FormPeer() const { return static_cast<IFormPeer&>(Peer()); }

void TForm::SetCaption(const std::string& caption) {
  FCaption = caption;
  FormPeer().SetCaption(caption);
}

void TForm::SetSize(int width, int height) {
  FWidth = width;
  FHeight = height;
  FormPeer().SetSize(width, height);
}

void TForm::SetPosition(TPosition position) {
  FPosition = position;
  FormPeer().SetPosition(position);
}

TWindowState TForm::WindowState() const { return FormPeer().WindowState(); }

void TForm::SetWindowState(TWindowState state) { FormPeer().SetWindowState(state); }

void TForm::SetVisible(bool visible) {
  // Only the change from hidden to visible sends CM_SHOWING; showing a visible form again does not
  // repeat DoShow.
  if (visible && !Visible()) {
    try {
      Perform(CM_SHOWING, 1);
    } catch (const std::exception& error) {
      // A failure in DoShow is reported, and the form is shown all the same.
      Application->ShowException(error);
    }
  }
  TControl::SetVisible(visible);
}

void TForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TForm::Hide() { SetVisible(false); }

void TForm::Close() {
  Hide();
  // Other forms are only hidden and stay allocated.
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::SetFocus() { FormPeer().SetFocus(); }

void TForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_SHOWING:
      DoShow();
      return;
    case WM_SIZE:
      Resize();
      break;
    case WM_CLOSE:
      Close();
      return;
    default:
      break;
  }
  FormPeer().DefaultHandler(message);
}

void SetForegroundWindow(void* handle) { UiBackend().SetForegroundWindow(handle); }

// ---- TApplication

struct TApplication::TPendingWork {
  std::function<void()> Work;
  // Ends the wait whatever the outcome; Ran stays false if the work was dropped or threw.
  bool Finished = false;
  bool Ran = false;
  std::exception_ptr Error;
};

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

TApplication* const Application = new TApplication();

void TApplication::Initialize() {
  if (!FBackend) FBackend = CreatePlatformUiBackend();
}

IUiBackend& TApplication::Backend() const {
  if (!FBackend) throw EUiError("The user interface has not been initialised.");
  return *FBackend;
}

void TApplication::SetBackend(std::unique_ptr<IUiBackend> backend) {
  DestroyComponents();  // their peers belong to the backend that goes
  FBackend = std::move(backend);
  FMainForm = nullptr;
  FTerminated = false;
  const std::lock_guard<std::mutex> lock(FSyncMutex);
  FSyncClosed = false;
  FSyncWakePending = false;
}

void TApplication::Run() {
  if (FMainForm != nullptr && !FTerminated) {
    FMainForm->Show();
    // Showing the form may already have called Terminate, so the flag is checked again.
    if (!FTerminated) Backend().RunMessageLoop();
  }
  // Closed before the components go, so that no thread stays blocked on a loop that has ended.
  CloseSynchronize();
  DestroyComponents();
  FMainForm = nullptr;
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FBackend) FBackend->QuitMessageLoop();
}

void TApplication::ProcessMessages() {
  Backend().ProcessMessages();
  RunSynchronizedWork();
}

bool TApplication::Synchronize(const std::function<void()>& work) {
  // Queued from the UI thread, the work would wait for itself.
  if (FBackend && FBackend->IsUiThread()) {
    work();
    return true;
  }
  auto pending = std::make_shared<TPendingWork>();
  pending->Work = work;
  std::unique_lock<std::mutex> lock(FSyncMutex);
  // Checked under the lock, so nothing can enter the queue after CloseSynchronize has emptied it.
  if (FSyncClosed || !FBackend) return false;
  FSyncQueue.push_back(pending);
  if (!FSyncWakePending) {
    FSyncWakePending = true;
    FBackend->WakeMessageLoop();
  }
  FSyncDone.wait(lock, [&] { return pending->Finished; });
  if (pending->Error) std::rethrow_exception(pending->Error);
  return pending->Ran;
}

void TApplication::RunSynchronizedWork() {
  for (;;) {
    std::shared_ptr<TPendingWork> next;
    {
      const std::lock_guard<std::mutex> lock(FSyncMutex);
      // Cleared under the same lock as the empty check, so work queued after the return wakes the
      // loop again.
      FSyncWakePending = false;
      if (FSyncQueue.empty()) return;
      next = FSyncQueue.front();
      FSyncQueue.pop_front();
    }
    try {
      // Runs without the lock, so other threads can queue work meanwhile.
      next->Work();
      next->Ran = true;
    } catch (...) {
      next->Error = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(FSyncMutex);
      // Set last and under the lock, so the waiting thread sees Ran and Error complete.
      next->Finished = true;
    }
    FSyncDone.notify_all();
  }
}

void TApplication::CloseSynchronize() {
  {
    const std::lock_guard<std::mutex> lock(FSyncMutex);
    FSyncClosed = true;
    for (const auto& pending : FSyncQueue) pending->Finished = true;  // dropped, not run
    FSyncQueue.clear();
  }
  FSyncDone.notify_all();
}

void TApplication::BringToFront() { Backend().BringApplicationToFront(); }

TIcon TApplication::Icon() const { return FBackend ? FBackend->ApplicationIcon() : TIcon{}; }

void TApplication::ShowException(const std::exception& error) {
  Platform::OutputDebugLine(error.what());
  if (!FBackend) return;
  try {
    FBackend->ShowMessageBox(error.what());
  } catch (...) {
    // Nothing more can be shown.
  }
}

}  // namespace Ui
