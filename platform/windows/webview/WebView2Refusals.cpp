// Downloads and permission requests: a shipped page has no use for either, so each is
// refused where the runtime asks, before a file is written or a prompt is shown.
#include <wrl/client.h>

#include <string>

#include "platform/DebugOutput.h"
#include "platform/windows/webview/CoTaskString.h"
#include "platform/windows/webview/WebView2Lockdown.h"

namespace Platform {

using Microsoft::WRL::ComPtr;

void RefuseDownload(ICoreWebView2DownloadStartingEventArgs* args) {
  // Cancelled first: whatever else fails, nothing is saved.
  args->put_Cancel(TRUE);
  args->put_Handled(TRUE);  // and the runtime shows no download bubble
  std::string uri;
  ComPtr<ICoreWebView2DownloadOperation> download;
  if (SUCCEEDED(args->get_DownloadOperation(&download)) && download) {
    TCoTaskString text;
    if (SUCCEEDED(download->get_Uri(text.Put()))) uri = text.Utf8();
  }
  OutputDebugLine("[WEBVIEW] 已取消下载：" + uri);
}

const char* PermissionKindName(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE: return "microphone";
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA: return "camera";
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION: return "location";
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS: return "notifications";
    case COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS: return "sensors";
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ: return "clipboard-read";
    case COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS: return "automatic-downloads";
    case COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE: return "file-read-write";
    case COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY: return "autoplay";
    case COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS: return "local-fonts";
    case COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES: return "midi-sysex";
    case COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT: return "window-management";
    default: return "unknown";
  }
}

void RefusePermission(ICoreWebView2PermissionRequestedEventArgs* args) {
  args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  args->get_PermissionKind(&kind);
  TCoTaskString uri;
  args->get_Uri(uri.Put());
  OutputDebugLine(std::string("[WEBVIEW] 已拒绝权限请求：") + PermissionKindName(kind) + " " + uri.Utf8());
}

}  // namespace Platform
