#pragma once
// The child control in which the browser draws. The form places its native control
// (Handle) where the browser should appear; the browser fills it.

#include <memory>

class TWVBrowser;

// A native control: GtkWidget* on Linux, HWND on Windows.
using TWVNativeHandle = void*;

class TWVWindowParent {
 public:
  TWVWindowParent();
  ~TWVWindowParent();
  TWVWindowParent(const TWVWindowParent&) = delete;
  TWVWindowParent& operator=(const TWVWindowParent&) = delete;

  TWVNativeHandle Handle() const;

  TWVBrowser* Browser() const { return FBrowser; }
  void SetBrowser(TWVBrowser* browser) { FBrowser = browser; }

  void SetVisible(bool visible);
  // Keeps the browser's bounds in step with the control.
  void UpdateSize();
  void Invalidate();
  void Repaint();

  struct TImpl;

 private:
  std::unique_ptr<TImpl> FImpl;
  TWVBrowser* FBrowser = nullptr;
};
