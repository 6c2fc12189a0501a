/*
 * Wraps a std::function in a COM object that can be handed over as a callback. Make returns the
 * first counted reference, a callee that keeps the handler adds its own, and the Release that
 * brings the count to zero deletes the object. Invoke passes its arguments on to the stored
 * function. The aliases at the end bind the template to single WebView2 interfaces.
 */
#pragma once
// The small COM objects that the runtime calls back: every completion and event
// handler is one instance of TComHandler, a reference-counted object whose Invoke runs
// a function. Exceptions never cross into the runtime.

#include <wrl/client.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "platform/windows/webview/WebView2Com.h"

namespace Platform {

// TArgs must match the parameters of the interface's Invoke exactly, or the override does not
// compile.
template <class TInterface, class... TArgs>
class TComHandler final : public TInterface {
 public:
  using TFunction = std::function<HRESULT(TArgs...)>;

  static Microsoft::WRL::ComPtr<TInterface> Make(TFunction function) {
    Microsoft::WRL::ComPtr<TInterface> handler;
    // Attach takes over the count of 1 that the object starts with; an ordinary assignment would
    // raise it to 2 and the object would never be freed.
    handler.Attach(new TComHandler(std::move(function)));  // the one reference
    return handler;
  }

  HRESULT STDMETHODCALLTYPE Invoke(TArgs... args) override {
    try {
      // An empty function is allowed and reports success, for callers that don't need the result.
      return FFunction ? FFunction(args...) : S_OK;
    } catch (...) {
      return E_FAIL;
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Any other interface gets a null pointer and E_NOINTERFACE, as COM requires.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(TInterface)) {
      *object = static_cast<TInterface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first, since no member may be read after the delete.
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

 private:
  explicit TComHandler(TFunction function) : FFunction(std::move(function)) {}
  // Private, so that a handler can't live on the stack or be deleted other than by Release.
  ~TComHandler() = default;

  std::atomic<ULONG> FReferences{1};
  TFunction FFunction;
};

// The handlers used here, by the interface they implement.
using TEnvironmentCompletedHandler =
    TComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using TControllerCompletedHandler =
    TComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using TExecuteScriptCompletedHandler = TComHandler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using TAddScriptCompletedHandler =
    TComHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using TNavigationStartingHandler = TComHandler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                               ICoreWebView2NavigationStartingEventArgs*>;
using TWebMessageReceivedHandler = TComHandler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                               ICoreWebView2WebMessageReceivedEventArgs*>;
using TWebResourceRequestedHandler = TComHandler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                                 ICoreWebView2WebResourceRequestedEventArgs*>;
using TProcessFailedHandler =
    TComHandler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using TNewWindowRequestedHandler = TComHandler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                               ICoreWebView2NewWindowRequestedEventArgs*>;

}  // namespace Platform
