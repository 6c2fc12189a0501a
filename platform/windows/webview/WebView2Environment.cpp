// The environment of the WebView2 backend: responses from memory streams, and the
// loader that brings the environment up.
#include <shlwapi.h>

#include "common/TextUtil.h"
#include "platform/windows/SystemMessage.h"
#include "platform/windows/Utf16.h"
#include "platform/webview/WVLoader.h"
#include "platform/windows/webview/ComHandler.h"
#include "platform/windows/webview/WebView2ComEnvironment.h"
#include "platform/windows/webview/WebView2Options.h"
#include "platform/windows/webview/WebViewWindows.h"

namespace Platform {

// The text "System error " at the very start marks a message with no real description, so the code
// alone is returned. Otherwise the code follows the message in brackets, as in "... (0x80004005)"
// for E_FAIL.
std::string ResultText(HRESULT result) {
  const std::string code = "0x" + StatusHex(static_cast<uint32_t>(result));
  const std::string message = SystemErrorMessage(static_cast<DWORD>(result));
  return message.rfind("System error ", 0) == 0 ? code : message + " (" + code + ")";
}

// Assigns the output only on full success; on failure the caller's reference keeps its former
// value.
TWVResult TWebView2Environment::CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode,
                                                          const std::string& reasonPhrase, const std::string& headers,
                                                          TWVWebResourceResponseRef& response) {
  ComPtr<IStream> stream;
  // SHCreateMemStream copies the bytes, so the vector may die on return. Attach takes over the
  // reference it returns without adding another, which would leak the stream.
  stream.Attach(SHCreateMemStream(content.empty() ? nullptr : content.data(), static_cast<UINT>(content.size())));
  if (!stream) return E_OUTOFMEMORY;
  auto made = std::make_shared<TWVWebResourceResponse>();
  const HRESULT result = FEnvironment->CreateWebResourceResponse(
      stream.Get(), statusCode, Utf8ToWide(reasonPhrase).c_str(), Utf8ToWide(headers).c_str(), &made->Response);
  if (FAILED(result)) return result;
  if (!made->Response) return E_POINTER;
  // The response keeps its environment alive. shared_from_this works because the loader creates
  // the environment with make_shared.
  made->Environment = shared_from_this();
  response = std::move(made);
  return S_OK;
}

namespace {

using TBrowserProcessExitedHandler = TComHandler<ICoreWebView2BrowserProcessExitedEventHandler, ICoreWebView2Environment*,
                                                 ICoreWebView2BrowserProcessExitedEventArgs*>;

// What the loader knows; shared with its completion handler, which may outlive it.
struct TLoaderState {
  // The runtime's DLL stays loaded while the loader or its environment lives.
  std::shared_ptr<TComApartment> Apartment;
  // Members are destroyed in reverse order, so the COM pointers below are released before the DLL
  // holding their code, and the apartment goes last. Keep these two first.
  std::shared_ptr<TModule> Module;
  // Initialized and Error are never both true; both false means creation is still pending.
  bool Initialized = false;
  bool Error = false;
  std::string ErrorMessage;
  HRESULT ErrorCode = E_FAIL;
  std::shared_ptr<TWebView2Environment> Environment;
  // The end of the environment's browser, where the runtime reports it (Environment5).
  ComPtr<ICoreWebView2Environment5> Environment5;
  EventRegistrationToken BrowserExitedToken{};
  bool BrowserExitReported = false;
  bool BrowserExited = false;

  // Returns false so that Start can record the failure and leave in one statement.
  bool Fail(std::string message, HRESULT code = E_FAIL) {
    Error = true;
    ErrorMessage = std::move(message);
    ErrorCode = code;
    return false;
  }
};

// Learns when every process of the environment's browser has ended; a runtime without
// the report leaves BrowserExitReported false.
void WatchBrowserExit(const std::shared_ptr<TLoaderState>& state, ICoreWebView2Environment* environment) {
  ComPtr<ICoreWebView2Environment> held(environment);
  if (FAILED(held.As(&state->Environment5)) || !state->Environment5) return;
  // The state holds Environment5, which in turn holds the handler. A strong capture would close
  // that circle and keep all of them alive.
  std::weak_ptr<TLoaderState> target = state;
  auto handler = TBrowserProcessExitedHandler::Make(
      [target](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) -> HRESULT {
        if (const auto loader = target.lock()) loader->BrowserExited = true;
        return S_OK;
      });
  // If registration fails, the pointer is reset so that the destructor does not try to remove a
  // token that was never issued.
  if (SUCCEEDED(state->Environment5->add_BrowserProcessExited(handler.Get(), &state->BrowserExitedToken)))
    state->BrowserExitReported = true;
  else
    state->Environment5.Reset();
}

class TWebView2LoaderPeer final : public IWVLoaderPeer {
 public:
  explicit TWebView2LoaderPeer(TWVLoader& loader) : FLoader(loader) {}
  bool Start(const std::string& userDataFolder) override {
    // A repeated call starts nothing: it returns true while creation is pending or done, and false
    // after a failure.
    if (FState) return !FState->Error;
    FState = std::make_shared<TLoaderState>();

    FState->Apartment = std::make_shared<TComApartment>();
    if (FAILED(FState->Apartment->Result()))
      return FState->Fail("The web view needs a single-threaded COM apartment on the user-interface thread.");
    TRuntimeEntry entry;
    std::string error;
    if (!LocateWebView2Runtime(entry, error)) return FState->Fail(error);
    FState->Module = entry.Module;

    // The completion comes later through the message loop; it finds the state only
    // while the loader still wants it.
    std::weak_ptr<TLoaderState> target = FState;
    auto handler = TEnvironmentCompletedHandler::Make(
        [target](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
          const auto state = target.lock();
          // Drops a completion that arrives after the loader is gone or the outcome is settled.
          if (!state || state->Initialized || state->Error) return S_OK;
          if (FAILED(result) || environment == nullptr) {
            // A success code without an environment is turned into E_POINTER, so the recorded
            // error is always a failing code.
            const HRESULT code = FAILED(result) ? result : E_POINTER;
            state->Fail("The WebView2 environment could not be created: " + ResultText(code), code);
            return S_OK;
          }
          state->Environment = std::make_shared<TWebView2Environment>(state->Apartment, state->Module, environment);
          WatchBrowserExit(state, environment);
          // Set last, so that whoever sees Initialized also finds the environment in place.
          state->Initialized = true;
          return S_OK;
        });
    const auto options = MakeEnvironmentOptions(FLoader.Language());
    const HRESULT started = StartEnvironment(entry, Utf8ToWide(userDataFolder), options.Get(), handler.Get());
    // The completion may already have run inside the call. If it succeeded, the environment is
    // kept despite a failing return value.
    if (FAILED(started) && !FState->Initialized)
      return FState->Fail("The WebView2 environment could not be started: " + ResultText(started), started);
    return true;
  }

  ~TWebView2LoaderPeer() override {
    // Unregisters while the state still holds the interface and its DLL.
    if (FState && FState->Environment5) FState->Environment5->remove_BrowserProcessExited(FState->BrowserExitedToken);
  }

  bool Initialized() override { return FState && FState->Initialized; }
  bool InitializationError() override { return FState && FState->Error; }
  std::string ErrorMessage() override { return FState ? FState->ErrorMessage : std::string(); }
  // The pointer is borrowed: the state owns the environment, so it is valid without further
  // ownership only while this peer lives.
  TWVEnvironment* Environment() override { return Initialized() ? FState->Environment.get() : nullptr; }
  TWVResult ErrorCode() override { return FState ? FState->ErrorCode : E_FAIL; }
  // Without the report (an older runtime, or no environment) there is nothing to wait for.
  bool BrowserProcessExited() override {
    // Before Start this is true. Once the event is registered it is false until the event arrives,
    // so a caller can poll it without hanging on a runtime that lacks the event.
    return !FState || !FState->BrowserExitReported || FState->BrowserExited;
  }

 private:
  TWVLoader& FLoader;
  std::shared_ptr<TLoaderState> FState;
};

}  // namespace

// Nothing is loaded until Start is called. The peer stores a reference to the loader, which must
// outlive it.
std::unique_ptr<IWVLoaderPeer> MakeWebView2LoaderPeer(TWVLoader& loader) {
  return std::make_unique<TWebView2LoaderPeer>(loader);
}

}  // namespace Platform
