#pragma once
// The web view runtime's loader: brings up the browser environment once per process.
// StartWebView2 begins the work; completion arrives later through the user-interface
// thread's message loop, after which Initialized or InitializationError holds.

#include <memory>
#include <string>

#include "platform/webview/WVTypes.h"

class TWVLoader {
 public:
  TWVLoader();
  ~TWVLoader();
  TWVLoader(const TWVLoader&) = delete;
  TWVLoader& operator=(const TWVLoader&) = delete;

  // The folder that holds the browser's own data and cache; set before the start.
  const std::string& UserDataFolder() const;
  void SetUserDataFolder(const std::string& folder);

  // Begins creating the environment. False when the start could not even begin
  // (then InitializationError and ErrorMessage tell why); true otherwise.
  bool StartWebView2();

  bool Initialized() const;
  bool InitializationError() const;
  const std::string& ErrorMessage() const;

  // The environment once Initialized; null before.
  TWVEnvironment* Environment() const;

  struct TImpl;
  TImpl& Impl() const { return *FImpl; }

 private:
  std::unique_ptr<TImpl> FImpl;
};

// The process-wide default loader reference. A loader clears it when it is destroyed
// while the reference points at it.
extern TWVLoader* GlobalWebView2Loader;
