#pragma once
// What a platform backend supplies to the user-interface layer. The portable classes
// (TForm, TPanel, TLabel, TTimer, TTrayIcon, TApplication) keep their properties
// themselves and tell their peer; the peer turns the platform's events back into calls
// on its portable object (TControl::Perform, TTimer::Timer, TTrayIcon::DblClick).
//
// A backend for a control of its own (a browser host, say) derives from TWinControl,
// makes an IControlPeer in its constructor and hands it to AttachPeer; the parent's
// peer takes it in through InsertChild, whatever kind of control it is.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace Ui {

class TTimer;
class TTrayIcon;

class IControlPeer {
 public:
  virtual ~IControlPeer() = default;
  // The native window or widget (HWND, GtkWidget*).
  virtual void* NativeHandle() = 0;
  // Child controls, in z-order: a new child goes on top of its siblings.
  virtual void InsertChild(IControlPeer& child) = 0;
  virtual void RemoveChild(IControlPeer& child) = 0;
  virtual void SetAlign(TAlign align) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetColor(TColor color) = 0;
  virtual void SetRightToLeft(bool rightToLeft) = 0;
  virtual void BringToFront() = 0;
  virtual void Invalidate() = 0;
  virtual void Update() = 0;
};

class IPanelPeer : public IControlPeer {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetBevels(TBevelCut outer, TBevelCut inner) = 0;
  virtual void SetParentBackground(bool value) = 0;
};

class ILabelPeer : public IControlPeer {
 public:
  virtual void SetText(const std::string& text) = 0;
  virtual void SetTextStyle(const TTextStyle& style) = 0;
};

class IFormPeer : public IControlPeer {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual void SetPosition(TPosition position) = 0;
  virtual TWindowState WindowState() = 0;
  virtual void SetWindowState(TWindowState state) = 0;
  virtual void SetFocus() = 0;
  // The platform's handling of a message the form left alone (DefWindowProc).
  virtual void DefaultHandler(TMessage& message) = 0;
};

class ITimerPeer {
 public:
  virtual ~ITimerPeer() = default;
  // Starts anew with this interval; the peer then calls TTimer::Timer at each interval.
  virtual void Start(uint32_t intervalMs) = 0;
  virtual void Stop() = 0;
};

class ITrayIconPeer {
 public:
  virtual ~ITrayIconPeer() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetHint(const std::string& hint) = 0;
  virtual void SetIcon(const TIcon& icon) = 0;
  virtual bool Embedded() = 0;
  // The lines of the icon's menu, in order; a pick calls TTrayIcon::MenuItemClick.
  virtual void SetMenu(const std::vector<std::string>& captions) = 0;
};

class IUiBackend {
 public:
  virtual ~IUiBackend() = default;

  // The peers. A peer that cannot be made raises EUiError.
  virtual std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) = 0;
  virtual std::unique_ptr<IPanelPeer> CreatePanelPeer(TPanel& panel) = 0;
  virtual std::unique_ptr<ILabelPeer> CreateLabelPeer(TLabel& label) = 0;
  virtual std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) = 0;
  virtual std::unique_ptr<ITrayIconPeer> CreateTrayIconPeer(TTrayIcon& icon) = 0;

  // The message loop: runs until QuitMessageLoop; ProcessMessages handles what is
  // pending and returns without waiting.
  virtual void RunMessageLoop() = 0;
  virtual void QuitMessageLoop() = 0;
  virtual void ProcessMessages() = 0;
  // Thread-safe: makes the user-interface thread call Application->RunSynchronizedWork.
  virtual void WakeMessageLoop() = 0;
  virtual bool IsUiThread() = 0;

  virtual void ShowMessageBox(const std::string& text) = 0;
  virtual void SetForegroundWindow(void* handle) = 0;
  virtual void BringApplicationToFront() = 0;
  virtual TIcon ApplicationIcon() = 0;
  // Whether minimising a window reaches it (as WM_SYSCOMMAND with SC_MINIMIZE): not on
  // Wayland, whose compositors do not tell a client.
  virtual bool MinimizeIsReported() { return true; }

  virtual uint32_t TickCount() = 0;
  virtual uint16_t UserDefaultUILanguage() = 0;
  virtual uint16_t SystemDefaultUILanguage() = 0;
};

// The platform's backend, defined by the backend library that the program links.
// Raises EUiError when the platform has no user interface to offer (no display).
std::unique_ptr<IUiBackend> CreatePlatformUiBackend();

// The backend of the application (Application->Backend()).
IUiBackend& UiBackend();

}  // namespace Ui
