#include "platform/linux/webview/PageScripts.h"

namespace Platform {

// postMessage sends the value's JSON text (as WebMessageAsJson gives it on Windows);
// host messages arrive as MessageEvents whose data is the posted string. The object is
// an EventTarget, so listeners behave as with any DOM event source.
const char* const kWebViewShimScript = R"JS((function () {
  'use strict';
  if (window.chrome && window.chrome.webview) return;
  const webview = new EventTarget();
  const dispatch = EventTarget.prototype.dispatchEvent;
  const post = function postMessage(value) {
    const text = JSON.stringify(value);
    if (typeof text !== 'string') throw new TypeError('postMessage: the value has no JSON form');
    document.dispatchEvent(new CustomEvent('pellokin-host-post', { detail: text }));
  };
  Object.defineProperty(webview, 'postMessage', { value: post, enumerable: true });
  Object.defineProperty(webview, '__pellokinDeliver', {
    value: function (text) { dispatch.call(webview, new MessageEvent('message', { data: text })); }
  });
  if (!window.chrome) window.chrome = {};
  Object.defineProperty(window.chrome, 'webview', { value: webview, enumerable: true });
})();)JS";

// Runs where page scripts cannot reach: the message handler exists only here, and
// location.href is the document's own, so the host learns who really sent a message.
const char* const kRelayScript = R"JS((function () {
  'use strict';
  const handler = window.webkit.messageHandlers.pellokinHost;
  document.addEventListener('pellokin-host-post', function (event) {
    if (typeof event.detail !== 'string') return;
    handler.postMessage({ source: String(location.href), message: event.detail });
  }, true);
})();)JS";

}  // namespace Platform
