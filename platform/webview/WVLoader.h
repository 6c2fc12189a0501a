#pragma once
// The web view runtime's loader: brings up the browser environment. StartWebView2
// begins the work; completion arrives later through the user-interface thread's
// message loop, after which Initialized or InitializationError holds (never both).

#include <memory>
#include <string>

#include "platform/ui/Classes.h"
#include "platform/webview/WVTypes.h"

class IWVLoaderPeer;

class TWVLoader : public Ui::TComponent {
 public:
  explicit TWVLoader(Ui::TComponent* AOwner);
  ~TWVLoader() override;

  // The folder that holds the browser's own data and cache; set before the start.
  const std::string& UserDataFolder() const { return FUserDataFolder; }
  void SetUserDataFolder(const std::string& folder) { FUserDataFolder = folder; }
  // The language of the browser's own texts and of the page's Accept-Language (a tag
  // such as "zh-CN"); empty keeps the system's. Set before the start.
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(const std::string& language) { FLanguage = language; }

  // Begins creating the environment. False when the start could not even begin
  // (InitializationError and ErrorMessage then tell why).
  bool StartWebView2();

  bool Initialized() const;
  bool InitializationError() const;
  std::string ErrorMessage() const;
  // The failure's code once InitializationError (WV_E_FAIL where the platform gives none).
  TWVResult ErrorCode() const;
  // True once every process of the environment's browser has ended after a failure or
  // a close, so that a new environment for the same user data folder starts a browser of
  // its own; true where the platform has no such report (the browser is part of the
  // process) and before the environment exists.
  bool BrowserProcessExited() const;
  // The environment once Initialized; null before.
  TWVEnvironment* Environment() const;

 private:
  std::unique_ptr<IWVLoaderPeer> FPeer;
  std::string FUserDataFolder;
  std::string FLanguage;
};

// The process-wide default loader reference. A loader clears it when it is destroyed
// while the reference points at it.
extern TWVLoader* GlobalWebView2Loader;
