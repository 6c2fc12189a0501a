#pragma once
// Top-level windows and the application object with its message loop.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/Controls.h"

namespace Ui {

class IFormPeer;
class IUiBackend;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter };

// A top-level window. The platform raises its notifications through the window
// procedure: WM_SIZE runs Resize, CM_SHOWING runs DoShow (before the window reaches
// the screen), WM_CLOSE closes it, and whatever the form does not handle goes to the
// platform's default handling (WM_SYSCOMMAND with SC_MINIMIZE minimises).
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);

  // Outer size in pixels. Where the window manager draws the frame (X11), the size is
  // that of the window inside the frame.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetSize(int width, int height);

  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition position);

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  const TFont& Font() const { return FFont; }

  // Showing raises DoShow first; an exception from it goes to the application's
  // exception handler and the window is shown all the same.
  void SetVisible(bool visible) override;
  void Show();
  void Hide();
  // Hides the window; closing the main form ends the application's message loop.
  void Close();
  void SetFocus();

 protected:
  void WndProc(TMessage& message) override;
  virtual void DoShow() {}
  virtual void Resize() {}

 private:
  IFormPeer& FormPeer() const;

  std::string FCaption;
  int FWidth = 0;
  int FHeight = 0;
  TPosition FPosition = TPosition::poDesigned;
  TFont FFont;
};

// An icon of the platform; Handle 0 or -1 means none.
struct TIcon {
  intptr_t Handle = 0;
};

// The native window becomes the foreground window (it gets the user's input).
void SetForegroundWindow(void* handle);

// The one application object: message loop, pending messages, hand-over from other
// threads, and the platform's backend.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the platform's user interface; raises EUiError when there is none (no
  // display). A backend installed before (tests) is kept.
  void Initialize();
  bool Initialized() const { return FBackend != nullptr; }

  // The main form owns its task-bar button (hiding it removes the button).
  bool MainFormOnTaskBar = false;

  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = new T(this);
    if (FMainForm == nullptr) FMainForm = form;
    return form;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and runs the message loop until the main form closes or
  // Terminate is called; then frees the forms that the application owns.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // Handles every message that is pending now, without waiting for more.
  void ProcessMessages();

  // From any thread: runs the work on the user-interface thread and waits until it
  // has run. Returns false, without running it, once the message loop has ended (the
  // windows may be gone). Called on the user-interface thread it runs the work at once.
  bool Synchronize(const std::function<void()>& work);
  // Runs the work handed over by other threads; the backend calls it on the
  // user-interface thread after WakeMessageLoop.
  void RunSynchronizedWork();

  void BringToFront();
  // The program's main icon; Handle 0 when it has none.
  TIcon Icon() const;

  // The handler for exceptions nobody caught: a message box when the user interface is
  // up, and a line on the debugger channel in every case.
  void ShowException(const std::exception& error);

  IUiBackend& Backend() const;
  // Installs a backend (tests install a scripted one); nullptr removes it.
  void SetBackend(std::unique_ptr<IUiBackend> backend);

 private:
  struct TPendingWork;
  void CloseSynchronize();

  std::unique_ptr<IUiBackend> FBackend;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;

  std::mutex FSyncMutex;
  std::condition_variable FSyncDone;
  std::deque<std::shared_ptr<TPendingWork>> FSyncQueue;
  bool FSyncClosed = false;
  bool FSyncWakePending = false;
};

// Lives for the whole process (never destroyed), so that a late background thread
// can still ask it and be told that the loop has ended.
extern TApplication* const Application;

}  // namespace Ui
