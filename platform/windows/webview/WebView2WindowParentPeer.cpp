// The window parent on Win32: a child window of the window layer in which the
// controller draws. Its client area is the controller's bounds; its visibility is the
// controller's.
#include "platform/windows/ui/Win32ControlPeer.h"
#include "platform/windows/webview/WebViewWindows.h"

namespace Platform {

namespace {

class TWebView2WindowParentPeer final : public Ui::Win32::TWin32ControlPeer<IWVWindowParentPeer> {
 public:
  void SetVisible(bool visible) override {
    TWin32ControlPeer::SetVisible(visible);
    UpdatePageVisibility(Handle());
  }

  void UpdateSize() override { FitController(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SIZE) FitController();
    return TWin32ControlPeer::HandleMessage(msg, wParam, lParam);
  }

 private:
  void FitController() { FitControllerTo(ControllerIn(Handle()), Handle()); }
};

}  // namespace

void FitControllerTo(ICoreWebView2Controller* controller, HWND windowParent) {
  if (controller == nullptr || !IsWindow(windowParent)) return;
  RECT bounds{};
  GetClientRect(windowParent, &bounds);
  // A minimised window's children shrink to nothing: the controller keeps its last
  // bounds instead (it is hidden meanwhile), so the page never lays out at 0 x 0.
  if (IsRectEmpty(&bounds)) return;
  controller->put_Bounds(bounds);
}

std::unique_ptr<IWVWindowParentPeer> MakeWebView2WindowParentPeer() {
  return std::make_unique<TWebView2WindowParentPeer>();
}

}  // namespace Platform
