#pragma once
// The child control in which the browser draws; its native handle is handed to
// TWVBrowser::CreateBrowser.

#include "platform/ui/Controls.h"

class TWVBrowser;
class IWVWindowParentPeer;

class TWVWindowParent : public Ui::TWinControl {
 public:
  explicit TWVWindowParent(Ui::TComponent* AOwner);

  TWVBrowser* Browser() const { return FBrowser; }
  void SetBrowser(TWVBrowser* browser) { FBrowser = browser; }

  // Keeps the browser's bounds in step with the control.
  void UpdateSize();

 private:
  IWVWindowParentPeer* FWindowParentPeer = nullptr;
  TWVBrowser* FBrowser = nullptr;
};
