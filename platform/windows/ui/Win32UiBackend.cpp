// The Win32 backend of the user-interface layer: the thread's message queue is the
// message loop; a message-only window carries the timers and the hand-overs from other
// threads. COM runs as a single-threaded apartment on this thread (the web view needs it).
#include <windows.h>

#include "platform/ui/Forms.h"
#include "platform/windows/ui/Win32ControlPeer.h"
#include "platform/windows/ui/Win32Handles.h"
#include "platform/windows/ui/Win32Peers.h"

namespace Ui::Win32 {
namespace {

constexpr const wchar_t* kMessageWindowClass = L"PellokinMessageWindow";
constexpr const wchar_t* kMainIconName = L"MAINICON";
constexpr UINT kWakeMessage = WM_APP + 0x101;

// The window of the running backend (one per process).
HWND gMessageWindow = nullptr;
HICON gIconLarge = nullptr;
HICON gIconSmall = nullptr;

class TMessageWindow final : public TWindow {
 public:
  TMessageWindow() {
    RegisterWindowClass(kMessageWindowClass, 0);
    CreateHandle(kMessageWindowClass, 0, 0, HWND_MESSAGE);
  }
  ~TMessageWindow() override { StopMessages(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER && DispatchTimer(wParam)) return 0;
    if (msg == kWakeMessage) {
      Application->RunSynchronizedWork();
      return 0;
    }
    return TWindow::HandleMessage(msg, wParam, lParam);
  }
};

TIconHandle LoadMainIcon(int sizeMetric) {
  const int size = GetSystemMetrics(sizeMetric);
  return TIconHandle(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), kMainIconName, IMAGE_ICON, size, size, 0)));
}

class TWin32UiBackend final : public IUiBackend {
 public:
  TWin32UiBackend()
      : FUiThread(GetCurrentThreadId()), FIconLarge(LoadMainIcon(SM_CXICON)), FIconSmall(LoadMainIcon(SM_CXSMICON)) {
    gMessageWindow = FMessageWindow.Handle();
    gIconLarge = FIconLarge.Get();
    gIconSmall = FIconSmall.Get();
  }
  ~TWin32UiBackend() override {
    gMessageWindow = nullptr;
    gIconLarge = nullptr;
    gIconSmall = nullptr;
  }

  std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) override { return MakeFormPeer(form); }
  std::unique_ptr<IPanelPeer> CreatePanelPeer(TPanel&) override { return MakePanelPeer(); }
  std::unique_ptr<ILabelPeer> CreateLabelPeer(TLabel&) override { return MakeLabelPeer(); }
  std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) override { return MakeTimerPeer(timer); }
  std::unique_ptr<ITrayIconPeer> CreateTrayIconPeer(TTrayIcon& icon) override { return MakeTrayIconPeer(icon); }

  void RunMessageLoop() override {
    MSG message{};
    while (!FQuit) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0 || got == -1) {  // WM_QUIT, or a queue that cannot be read
        FQuit = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void QuitMessageLoop() override {
    FQuit = true;
    PostMessageW(FMessageWindow.Handle(), WM_NULL, 0, 0);  // a waiting GetMessageW returns
  }
  void ProcessMessages() override {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        FQuit = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void WakeMessageLoop() override { PostMessageW(FMessageWindow.Handle(), kWakeMessage, 0, 0); }
  bool IsUiThread() override { return GetCurrentThreadId() == FUiThread; }

  void ShowMessageBox(const std::string& text) override { ShowTaskModalMessageBox(text); }
  void SetForegroundWindow(void* handle) override {
    if (handle != nullptr) ::SetForegroundWindow(static_cast<HWND>(handle));
  }
  // The form library's way: the last active pop-up of the main form comes forward.
  void BringApplicationToFront() override {
    TForm* mainForm = Application->MainForm();
    if (mainForm == nullptr) return;
    HWND top = GetLastActivePopup(static_cast<HWND>(mainForm->Handle()));
    if (top != nullptr && IsWindowVisible(top) && IsWindowEnabled(top)) ::SetForegroundWindow(top);
  }
  TIcon ApplicationIcon() override { return TIcon{reinterpret_cast<intptr_t>(FIconLarge.Get())}; }

  uint32_t TickCount() override { return ::GetTickCount(); }
  uint16_t UserDefaultUILanguage() override { return UserUiLanguage(); }
  uint16_t SystemDefaultUILanguage() override { return SystemUiLanguage(); }

 private:
  TComApartment FCom;  // first in, last out: every window goes before COM does
  DWORD FUiThread;
  TMessageWindow FMessageWindow;
  TIconHandle FIconLarge;
  TIconHandle FIconSmall;
  bool FQuit = false;
};

}  // namespace

HWND MessageWindow() { return gMessageWindow; }
HICON ApplicationIconLarge() { return gIconLarge; }
HICON ApplicationIconSmall() { return gIconSmall; }

}  // namespace Ui::Win32

std::unique_ptr<Ui::IUiBackend> Ui::CreatePlatformUiBackend() { return std::make_unique<Win32::TWin32UiBackend>(); }
