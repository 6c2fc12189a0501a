// Message boxes raised inside the web view runtime's callbacks. A box runs a message
// loop of its own, and the runtime's next callbacks must not come inside one of its
// handlers: the box is shown from a timer of the window, after the handler returned.
#include <string>

#include "app/UMainForm.h"
#include "platform/ui/Dialogs.h"

void TMainForm::ShowMessageBoxLater(const std::string& text) {
  auto* timer = new Ui::TTimer(this);
  timer->SetEnabled(false);
  timer->SetInterval(1);
  timer->SetOnTimer([timer, text](Ui::TComponent*) {
    timer->SetEnabled(false);
    delete timer;  // the timer's own event may free it; the text is a copy held here
    Ui::ShowMessageBox(text);
  });
  timer->SetEnabled(true);
}
