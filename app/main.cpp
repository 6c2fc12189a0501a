// The program's main routine: one instance per user session, the application, its main
// window and the message loop.
#include <exception>
#include <memory>

#include "app/UHostTrace.h"
#include "app/UMainForm.h"
#include "app/UUiTexts.h"
#include "platform/ProgramEntry.h"
#include "platform/ProgramId.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SingleInstance.h"

int PellokinMain() {
  try {
    Ui::Application->Initialize();
    // A later start brings the running window back and ends here, before it makes a
    // window, tray icon, browser or bundle of its own.
    const std::unique_ptr<Ui::ISingleInstance> instance = Ui::ClaimSingleInstance(Platform::kProgramId);
    switch (instance->Role()) {
      case Ui::TInstanceRole::Handed:
        Log("程序已在运行：已请其恢复主窗口，本次启动结束。");
        return 0;
      case Ui::TInstanceRole::Unanswered:
        // Without a window of its own the start would otherwise end without a word.
        Log("程序已在运行，但没有响应；本次启动结束。");
        Ui::ShowMessageBox(TranslateUiText(DetectUiLanguage(), "err.instance_unanswered"));
        return 1;
      case Ui::TInstanceRole::First:
        break;
    }
    Ui::Application->MainFormOnTaskBar = true;
    TMainForm* form = Ui::Application->CreateForm<TMainForm>();
    instance->OnSecondStart = [form] { form->HandleSecondStart(); };
    Ui::Application->Run();
    instance->OnSecondStart = nullptr;  // the loop has freed the window
  } catch (const std::exception& error) {
    Ui::Application->ShowException(error);
    return 1;
  }
  return 0;
}
