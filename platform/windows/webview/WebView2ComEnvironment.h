/*
 * Declares by hand the COM interfaces needed to hear that an environment's browser processes have
 * ended. The environment interfaces form one inheritance chain, so the event declared in the last
 * of them can be called correctly only if the earlier methods keep their slots, used or not. A
 * caller queries its environment for ICoreWebView2Environment5, registers a handler and receives a
 * token, then hands that token back to unregister.
 */
#pragma once
// The environment's later interfaces, up to the end of its browser's processes
// (ICoreWebView2Environment5::BrowserProcessExited): the runtime's own names, IIDs and
// vtable order, checked against the recorded ABI as the others are.

#include "platform/windows/webview/WebView2Com.h"

enum COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND : int {
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL = 0,
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED = 1,
};

// Used below only through pointers, so an incomplete type is enough to give the slots their
// signatures.
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2PointerInfo;

struct ICoreWebView2BrowserProcessExitedEventArgs : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) = 0;
};
// Ties the IID to the type for __uuidof, which typed interface queries rely on. A wrong byte still
// compiles and shows up only at run time, as a failed query.
__CRT_UUID_DECL(ICoreWebView2BrowserProcessExitedEventArgs, 0x1f00663f, 0xaf8c, 0x4782, 0x9c, 0xdd, 0xdd, 0x01, 0xc5,
                0x2e, 0x34, 0xcb)

struct ICoreWebView2BrowserProcessExitedEventHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Environment* sender,
                                           ICoreWebView2BrowserProcessExitedEventArgs* args) = 0;
};
__CRT_UUID_DECL(ICoreWebView2BrowserProcessExitedEventHandler, 0xfa504257, 0xa216, 0x4911, 0xa8, 0x60, 0xfe, 0x88,
                0x25, 0x71, 0x28, 0x61)

struct ICoreWebView2Environment2 : ICoreWebView2Environment {
  // Keeps its slot even if nobody calls it: without it, later methods in the chain would move up
  // by one and calls would land in the wrong function.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData,
                                                             LPCWSTR headers,
                                                             ICoreWebView2WebResourceRequest** request) = 0;
};
__CRT_UUID_DECL(ICoreWebView2Environment2, 0x41f3632b, 0x5ef4, 0x404f, 0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21)

struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo** pointerInfo) = 0;
};
__CRT_UUID_DECL(ICoreWebView2Environment3, 0x80a22ae3, 0xbe7c, 0x4ce2, 0xaf, 0xe1, 0x5a, 0x50, 0x05, 0x6c, 0xde, 0xeb)

struct ICoreWebView2Environment4 : ICoreWebView2Environment3 {
  virtual HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND hwnd, IUnknown** provider) = 0;
};
__CRT_UUID_DECL(ICoreWebView2Environment4, 0x20944379, 0x6dcf, 0x41d6, 0xa0, 0xa0, 0xab, 0xc0, 0xfc, 0x50, 0xde, 0x0d)

struct ICoreWebView2Environment5 : ICoreWebView2Environment4 {
  virtual HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* eventHandler,
                                                             EventRegistrationToken* token) = 0;
  // Takes the token by value, exactly as add_BrowserProcessExited filled it in.
  virtual HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) = 0;
};
__CRT_UUID_DECL(ICoreWebView2Environment5, 0x319e423d, 0xe0d7, 0x4b8d, 0x92, 0x54, 0xae, 0x94, 0x75, 0xde, 0x9b, 0x17)
