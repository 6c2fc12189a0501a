// The program's main routine: the application, its main window and the message loop.
#include <exception>

#include "app/UMainForm.h"
#include "platform/ProgramEntry.h"
#include "platform/ui/Forms.h"

int PellokinMain() {
  try {
    Ui::Application->Initialize();
    Ui::Application->MainFormOnTaskBar = true;
    Ui::Application->CreateForm<TMainForm>();
    Ui::Application->Run();
  } catch (const std::exception& error) {
    Ui::Application->ShowException(error);
    return 1;
  }
  return 0;
}
