#pragma once
// What a web view backend supplies to the components: one peer per component. The
// portable components keep the host-facing API; the peers do the platform's work and
// raise the browser's events through the component (TWVBrowser's event members).

#include <memory>
#include <string>

#include "platform/ui/UiBackend.h"
#include "platform/webview/WVTypes.h"

class TWVLoader;
class TWVBrowser;
class TWVWindowParent;

class IWVLoaderPeer {
 public:
  virtual ~IWVLoaderPeer() = default;
  virtual bool Start(const std::string& userDataFolder) = 0;
  virtual bool Initialized() = 0;
  virtual bool InitializationError() = 0;
  virtual std::string ErrorMessage() = 0;
  virtual TWVEnvironment* Environment() = 0;
  virtual TWVResult ErrorCode() { return WV_E_FAIL; }
  virtual bool BrowserProcessExited() { return true; }
};

class IWVBrowserPeer {
 public:
  virtual ~IWVBrowserPeer() = default;
  virtual bool CreateBrowser(void* parentHandle, TWVEnvironment* environment) = 0;
  virtual bool CoreWebView2() = 0;
  virtual bool Navigate(const std::string& url) = 0;
  virtual bool ExecuteScript(const std::string& script) = 0;
  virtual bool AddScriptToExecuteOnDocumentCreated(const std::string& script, TWVScriptAddedEvent done) = 0;
  virtual bool PostWebMessageAsString(const std::string& text) = 0;
  virtual bool AddWebResourceRequestedFilter(const std::string& pattern, TWVWebResourceContext context) = 0;
  virtual bool TerminatePageProcess() { return false; }
};

// The window parent is a control of the user-interface layer with one more duty.
class IWVWindowParentPeer : public Ui::IControlPeer {
 public:
  virtual void UpdateSize() = 0;
};

class IWebViewBackend {
 public:
  virtual ~IWebViewBackend() = default;
  virtual std::unique_ptr<IWVLoaderPeer> CreateLoaderPeer(TWVLoader& loader) = 0;
  virtual std::unique_ptr<IWVBrowserPeer> CreateBrowserPeer(TWVBrowser& browser) = 0;
  virtual std::unique_ptr<IWVWindowParentPeer> CreateWindowParentPeer(TWVWindowParent& parent) = 0;
};

// The backend in use: the one installed, else the platform's (made at first use).
IWebViewBackend& WebViewBackend();
// Installs a backend (tests install a scripted one); nullptr returns to the platform's.
void SetWebViewBackend(std::unique_ptr<IWebViewBackend> backend);
// Defined by the backend library that the program links.
std::unique_ptr<IWebViewBackend> CreatePlatformWebViewBackend();
