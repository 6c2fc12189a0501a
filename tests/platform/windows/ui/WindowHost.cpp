// The main window in a real Win32 window, with the scripted web view (no browser, so
// the loading overlay stays), for the tests that drive it from outside under Wine.
// The host trace goes to the file named by PELLOKIN_TRACE_FILE (UTF-8, one line each),
// with these lines of the host's own:
//   "timer tick N"          a timer of its own, for the first three ticks
//   "message box closed"    after the box that WM_APP + 0x200 asks for was closed
//   "bounds L T R B client W H"   at each Resize: the Win32 window rectangle (outer
//                                 size) and the client size, which the X server cannot tell
#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "app/UHostTrace.h"
#include "app/UMainForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "platform/webview/WVBackend.h"
#include "tests/support/ScriptedWebViewBackend.h"
#include "tests/platform/windows/ui/TraceFile.h"
#include "tests/platform/windows/ui/WindowHostMessages.h"

namespace {

class THostForm : public TMainForm {
 public:
  explicit THostForm(Ui::TComponent* AOwner) : TMainForm(AOwner) {
    auto* timer = new Ui::TTimer(this);
    timer->SetInterval(200);
    timer->SetOnTimer([this, timer](Ui::TComponent*) {
      Log("timer tick " + std::to_string(++FTicks));
      if (FTicks == 3) timer->SetEnabled(false);
    });
  }

 protected:
  void Resize() override {
    TMainForm::Resize();
    HWND window = static_cast<HWND>(Handle());
    RECT bounds{};
    RECT client{};
    GetWindowRect(window, &bounds);
    GetClientRect(window, &client);
    Log("bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " + std::to_string(bounds.right) +
        " " + std::to_string(bounds.bottom) + " client " + std::to_string(client.right) + " " +
        std::to_string(client.bottom));
  }
  void WndProc(Ui::TMessage& message) override {
    if (message.Msg == kShowMessageBoxMessage) {
      Ui::ShowMessageBox("Pellokin test: a message box");
      Log("message box closed");
      return;
    }
    TMainForm::WndProc(message);
  }

 private:
  int FTicks = 0;
};

}  // namespace

int main() {
  TestSupport::TraceToFileFromEnvironment();
  TestSupport::TScriptedWebView webView;
  try {
    Ui::Application->Initialize();
    Ui::Application->MainFormOnTaskBar = true;
    Ui::Application->CreateForm<THostForm>();
    Ui::Application->Run();
    Log("message loop ended");
  } catch (const std::exception& error) {
    Ui::Application->ShowException(error);
    return 1;
  }
  return 0;
}
