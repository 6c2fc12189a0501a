#pragma once
// The event arguments and header collections that the stand-in hands to the host.

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/windows/standin/StandIn.h"

namespace StandIn {

using THeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// "Name: value" lines joined by CR LF, as a browser parses a header block.
THeaderList ParseHeaderBlock(const std::wstring& block);

// Walks its own copy of the headers, so a header appended to the collection after GetIterator does
// not show up here. It starts on the first header: GetCurrentHeader works before the first
// MoveNext.
class THeaderIterator final : public TObject<ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  explicit THeaderIterator(THeaderList headers) : FHeaders(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (!name || !value) return E_POINTER;
    // Past the end, or on an empty list, the call fails and leaves both out pointers as the caller
    // set them.
    if (FAt >= FHeaders.size()) return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
    *name = CoTaskCopy(FHeaders[FAt].first);
    *value = CoTaskCopy(FHeaders[FAt].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = FAt < FHeaders.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    // The test keeps FAt from running past the size, so calls after the end are harmless. With two
    // headers, the first call moves to 1 and gives TRUE, the second moves to 2 and gives FALSE,
    // and a third stays at 2.
    if (FAt < FHeaders.size()) ++FAt;
    *has = FAt < FHeaders.size();
    return S_OK;
  }

 private:
  THeaderList FHeaders;
  // Index of the current header; equal to FHeaders.size() once the walk is over.
  size_t FAt = 0;
};

// Keeps the headers in the order they came, duplicates included. Lookups ignore the case of the
// name, as HTTP does.
class TResponseHeaders final : public TObject<ICoreWebView2HttpResponseHeaders> {
 public:
  explicit TResponseHeaders(THeaderList headers) : FHeaders(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override {
    // Adds without looking for the name first, so two Set-Cookie headers stay two entries and the
    // iterator gives both.
    FHeaders.emplace_back(name, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override {
    *contains = FALSE;
    for (const auto& header : FHeaders)
      if (_wcsicmp(header.first.c_str(), name) == 0) *contains = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    // The first match wins: with "Vary: a" followed by "vary: b", asking for "VARY" gives "a". The
    // later values can be reached through GetIterator.
    for (const auto& header : FHeaders)
      if (_wcsicmp(header.first.c_str(), name) == 0) {
        *value = CoTaskCopy(header.second);
        return S_OK;
      }
    // *value is not written on this path, so the caller must check the result before it reads or
    // frees the pointer.
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override {
    return E_NOTIMPL;
  }
  // Detach hands the new iterator's one reference to the caller. With Get instead, the temporary
  // ComPtr would delete the iterator at the end of the statement.
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override {
    *iterator = Make<THeaderIterator>(FHeaders).Detach();
    return S_OK;
  }

 private:
  THeaderList FHeaders;
};

// Plays a GET request without a body. The URI is the one part that the host can change; a new
// method or body is accepted and dropped.
class TRequest final : public TObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit TRequest(std::wstring uri) : FUri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = CoTaskCopy(FUri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override {
    FUri = uri;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = CoTaskCopy(L"GET");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return S_OK; }
  // Success with a null stream means that there is no body, so a caller has to test the pointer as
  // well as the result.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override { return E_NOTIMPL; }

 private:
  std::wstring FUri;
};

// Carries one request to the host and the host's response back. GetDeferral is not implemented, so
// a handler cannot ask for more time to answer.
class TResourceRequestedArgs final : public TObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  TResourceRequestedArgs(std::wstring uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : FRequest(Make<TRequest>(std::move(uri))), FContext(context) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    // Hands out the same request object on each call, so a URI changed by one handler is what the
    // next one reads.
    return FRequest.CopyTo(request);
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override {
    return FResponse.CopyTo(response);
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // The ComPtr takes a reference to the new response and drops the one before it: the last
    // handler to answer wins, and a null response clears an earlier one.
    FResponse = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = FContext;
    return S_OK;
  }
  // A borrowed pointer, with no reference added: it holds while these arguments live and the
  // response is not replaced. It is null when no handler put a response.
  ICoreWebView2WebResourceResponse* Response() const { return FResponse.Get(); }

 private:
  ComPtr<TRequest> FRequest;
  ComPtr<ICoreWebView2WebResourceResponse> FResponse;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT FContext;
};

// PageFrameNavigate makes one of these for a navigation and reads Cancelled once the handlers have
// returned.
class TNavigationArgs final : public TObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  TNavigationArgs(std::wstring uri, bool userInitiated, UINT64 id)
      : FUri(std::move(uri)), FUserInitiated(userInitiated), FId(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = CoTaskCopy(FUri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = FUserInitiated;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = FCancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    // The handlers of one event share this object, so a later one can take back an earlier cancel
    // by putting FALSE.
    FCancel = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
    *id = FId;
    return S_OK;
  }
  bool Cancelled() const { return FCancel; }

 private:
  std::wstring FUri;
  BOOL FUserInitiated;
  UINT64 FId;
  BOOL FCancel = FALSE;
};

// Gives out the JSON exactly as the constructor got it, without checking or rewriting it, so the
// code that makes the object must pass finished JSON.
class TWebMessageArgs final : public TObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  TWebMessageArgs(std::wstring json, std::wstring source) : FJson(std::move(json)), FSource(std::move(source)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    *source = CoTaskCopy(FSource);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    *json = CoTaskCopy(FJson);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;

 private:
  std::wstring FJson;
  std::wstring FSource;
};

// Answers to IUnknown and the first version of the interface. A host that queries for a later
// version gets E_NOINTERFACE from TObject and has to manage with the kind alone.
class TProcessFailedArgs final : public TObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit TProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : FKind(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    *kind = FKind;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND FKind;
};

// Keeps the host's two possible answers apart: that it dealt with the request itself (Handled),
// and that it supplied a browser for the new window (GaveWindow). Setting one does not set the
// other.
class TNewWindowArgs final : public TObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit TNewWindowArgs(std::wstring uri) : FUri(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = CoTaskCopy(FUri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    FNewWindow = window;
    return S_OK;
  }
  // Succeeds with a null pointer while no handler has put a window.
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override { return FNewWindow.CopyTo(window); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    FHandled = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = FHandled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override { return E_NOTIMPL; }
  bool Handled() const { return FHandled; }
  bool GaveWindow() const { return FNewWindow != nullptr; }

 private:
  std::wstring FUri;
  ComPtr<ICoreWebView2> FNewWindow;
  BOOL FHandled = FALSE;
};

}  // namespace StandIn
