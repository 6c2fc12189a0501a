#pragma once
// Internals of the WebView2 backend shared by its units.

#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WVBackend.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVTypes.h"
#include "platform/windows/ui/Win32Handles.h"
#include "platform/windows/webview/WebView2Com.h"
#include "platform/windows/webview/WebView2Runtime.h"

namespace Platform {

using Microsoft::WRL::ComPtr;
// The user-interface thread's single-threaded COM apartment, held by the loader and
// its environment: the runtime refuses every other kind of thread.
using Ui::Win32::TComApartment;

class TWebView2Environment;

}  // namespace Platform

// A response the environment made; it keeps the runtime's DLL loaded while it lives.
class TWVWebResourceResponse {
 public:
  std::shared_ptr<const Platform::TWebView2Environment> Environment;
  Microsoft::WRL::ComPtr<ICoreWebView2WebResourceResponse> Response;
};

namespace Platform {

// The runtime's environment, with the DLL that made it and the apartment it lives in.
// Members go in reverse order: the environment first, the DLL last.
class TWebView2Environment final : public TWVEnvironment,
                                   public std::enable_shared_from_this<TWebView2Environment> {
 public:
  TWebView2Environment(std::shared_ptr<TComApartment> apartment, std::shared_ptr<TModule> module,
                       ComPtr<ICoreWebView2Environment> environment)
      : FApartment(std::move(apartment)), FModule(std::move(module)), FEnvironment(std::move(environment)) {}

  // The body goes into a memory stream of its own (SHCreateMemStream copies it).
  TWVResult CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode, const std::string& reasonPhrase,
                                      const std::string& headers, TWVWebResourceResponseRef& response) override;

  ICoreWebView2Environment* Get() const { return FEnvironment.Get(); }

 private:
  std::shared_ptr<TComApartment> FApartment;
  std::shared_ptr<TModule> FModule;
  ComPtr<ICoreWebView2Environment> FEnvironment;
};

// The text of a failed call: the system's message for the code, if it has one.
std::string ResultText(HRESULT result);

std::unique_ptr<IWVLoaderPeer> MakeWebView2LoaderPeer(TWVLoader& loader);
std::unique_ptr<IWVBrowserPeer> MakeWebView2BrowserPeer(TWVBrowser& browser);
std::unique_ptr<IWVWindowParentPeer> MakeWebView2WindowParentPeer();

// The controller that draws in a window parent's window, if a browser was created
// there: the window parent keeps its bounds and visibility in step.
ICoreWebView2Controller* ControllerIn(HWND windowParent);
// Shows the page of the browser in a window parent while that window can be seen (it
// and its top-level window shown, not minimised), and hides it otherwise.
void UpdatePageVisibility(HWND windowParent);
// Gives the controller the window parent's whole client area.
void FitControllerTo(ICoreWebView2Controller* controller, HWND windowParent);

}  // namespace Platform
