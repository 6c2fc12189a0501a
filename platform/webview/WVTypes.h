#pragma once
// Values shared by the web view components: the environment that makes resource
// responses, and the arguments of the browser's events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWVBrowser;

// Result codes in the runtime's own style (an HRESULT): 0 is success, a negative value
// a failure.
using TWVResult = int32_t;
constexpr TWVResult WV_S_OK = 0;
constexpr TWVResult WV_E_INVALIDARG = static_cast<TWVResult>(0x80070057u);
constexpr TWVResult WV_E_FAIL = static_cast<TWVResult>(0x80004005u);
// The runtime is busy, or its user data folder is still held by a browser that has not
// ended yet (an earlier run's, or one that just failed): these heal by themselves.
constexpr TWVResult WV_E_BUSY = static_cast<TWVResult>(0x800700AAu);           // ERROR_BUSY
constexpr TWVResult WV_E_INVALID_STATE = static_cast<TWVResult>(0x8007139Fu);  // ERROR_INVALID_STATE

// The kinds of resource a filter applies to; the host uses every kind.
enum class TWVWebResourceContext { All };

// An answer to one resource request: status, reason phrase, header block and body.
// Made by the environment; the backend defines its contents.
class TWVWebResourceResponse;
using TWVWebResourceResponseRef = std::shared_ptr<TWVWebResourceResponse>;

// The browser environment of a started loader.
class TWVEnvironment {
 public:
  virtual ~TWVEnvironment() = default;
  // Builds a response from its body, status code, reason phrase and header block
  // (lines joined by CR LF). The body is the response's own copy; the browser keeps it
  // as long as it needs it. Fills response and gives WV_S_OK, or a failure code.
  virtual TWVResult CreateWebResourceResponse(std::vector<uint8_t> content, int statusCode,
                                              const std::string& reasonPhrase, const std::string& headers,
                                              TWVWebResourceResponseRef& response) = 0;
};

// One request of the page that matched a resource filter.
class TWVWebResourceRequestedArgs {
 public:
  virtual ~TWVWebResourceRequestedArgs() = default;
  // The request's URI; false when it cannot be read.
  virtual bool GetRequestUri(std::string& uri) const = 0;
  // Answers the request. Left unset, the request goes on as if no filter matched.
  virtual void SetResponse(TWVWebResourceResponseRef response) = 0;
};

// One message that the page posted.
class TWVWebMessageReceivedArgs {
 public:
  virtual ~TWVWebMessageReceivedArgs() = default;
  // The posted value as JSON text (a string value arrives as a JSON string literal);
  // false when it cannot be read.
  virtual bool GetWebMessageAsJson(std::string& json) const = 0;
  // The least number of bytes that the JSON text takes in UTF-8, known without copying
  // it (the engine's UTF-16 length): a message too large to take is dropped unread.
  virtual size_t WebMessageMinimumSize() const = 0;
  // The URL of the document that posted it. Only top-level documents can post.
  virtual std::string Source() const = 0;
};

// A navigation that would replace a document: the top-level one, a frame's inside it,
// or a new window's. Setting Cancel refuses it and the current document stays. Frames
// are held to the same rule as the top level (WebKitGTK cannot tell them apart): an
// about:blank, about:srcdoc or blob: frame is asked about like any other document, and
// the host's rule (the virtual origin only) refuses it on both hosts. A top-level
// document that commits all the same (WebView2 can commit a refused about:blank) is
// put to the rule again and, refused, replaced by the page the host navigated to.
struct TWVNavigationStartingArgs {
  std::string Uri;
  bool Cancel = false;
};

// Which of the browser's processes failed, in the runtime's own terms.
enum class TWVProcessFailedKind {
  BrowserProcessExited,       // the whole browser is gone; its controller is dead
  RenderProcessExited,        // the page's process is gone; the browser lives on
  RenderProcessUnresponsive,  // the page's process hangs
  FrameRenderProcessExited,   // a frame's own process is gone; the page lives on
  Other,                      // a helper process (GPU, network, utility)
};

struct TWVProcessFailedArgs {
  TWVProcessFailedKind Kind = TWVProcessFailedKind::Other;
};

// The page asks for a new window (window.open, a link with a target). Setting Handled
// without giving a window refuses it: no window opens and the page stays as it is.
struct TWVNewWindowRequestedArgs {
  std::string Uri;
  bool Handled = false;
};

using TWVNotifyEvent = std::function<void(TWVBrowser& sender)>;
using TWVInitializationErrorEvent =
    std::function<void(TWVBrowser& sender, TWVResult errorCode, const std::string& errorMessage)>;
using TWVWebResourceRequestedEvent =
    std::function<void(TWVBrowser& sender, TWVBrowser& webView, TWVWebResourceRequestedArgs& args)>;
using TWVWebMessageReceivedEvent =
    std::function<void(TWVBrowser& sender, TWVBrowser& webView, TWVWebMessageReceivedArgs& args)>;
using TWVNavigationStartingEvent = std::function<void(TWVBrowser& sender, TWVNavigationStartingArgs& args)>;
using TWVProcessFailedEvent = std::function<void(TWVBrowser& sender, const TWVProcessFailedArgs& args)>;
using TWVNewWindowRequestedEvent = std::function<void(TWVBrowser& sender, TWVNewWindowRequestedArgs& args)>;

// The completion of AddScriptToExecuteOnDocumentCreated: WV_S_OK once the script is in
// place for every document created from then on, else the failure code.
using TWVScriptAddedEvent = std::function<void(TWVResult result)>;
