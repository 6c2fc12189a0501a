// The main window's web view: start-up, serving the bundle on the virtual origin, the
// message channel to the bridge, and the system resume notice.
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/UHostTrace.h"
#include "app/UMainForm.h"
#include "app/USystemResumeScripts.h"
#include "app/UWebMessageText.h"
#include "bridge/UWebViewBridge.h"
#include "bundle/UWebAppBundle.h"
#include "common/TextUtil.h"
#include "platform/FileSystem.h"
#include "platform/SecureZero.h"
#include "platform/VirtualOrigin.h"
#include "platform/ui/Dialogs.h"

namespace {

constexpr int kLoaderPollMs = 50;
constexpr int kLoaderWaitLimitMs = 5000;
constexpr auto kResumeNoticeDelay = std::chrono::milliseconds(1000);

const std::string kNotFoundBody = "Not Found";

std::string WebResourceFilterPattern() { return std::string(Platform::kVirtualOrigin) + "*"; }

// "%s (0x%x)" with the code's 32 bits taken unsigned.
std::string ErrorWithCode(const std::string& message, TWVResult code) {
  return message + " (0x" + StatusHex(static_cast<uint32_t>(code)) + ")";
}

}  // namespace

// ---- Web view start-up

void TMainForm::StartLoaderEarly() {
  try {
    FWVLoader = new TWVLoader(this);
    FWVLoader->SetUserDataFolder(GetWebViewCacheFolder());
    FWVLoader->SetLanguage(FUiLanguage);  // the browser's own texts in the window's language
    Platform::CreateDirectories(FWVLoader->UserDataFolder());  // a failure does not stop the start
    if (GlobalWebView2Loader == nullptr) GlobalWebView2Loader = FWVLoader;
    FWVLoader->StartWebView2();
    Log("构造函数：WebView2 Loader 已提前启动（与窗体显示并行）。");
  } catch (const std::exception& error) {
    Log(std::string("构造函数：Loader 提前启动异常（DoShow 时将重试）：") + error.what());
    if (GlobalWebView2Loader == FWVLoader) GlobalWebView2Loader = nullptr;
    Ui::FreeAndNil(FWVLoader);
  }
}

void TMainForm::EnsureWebViewCreated() {
  if (FWebViewCreated) return;
  FWebViewCreated = true;
  Log("WebView 初始化：开始。");
  if (FWVWindowParent != nullptr) {
    // An earlier show got no browser (the runtime was late or failed): the window
    // parent stays, and the browser is built in it from the loader that is ready now.
    Log("WebView 初始化：复用已有的 WindowParent。");
    ShowLoadingOverlay("EnsureWebViewCreated: 初始化 WebView2");
    StartBrowser();
    return;
  }

  FWVWindowParent = new TWVWindowParent(this);
  FWVWindowParent->SetParent(this);
  FWVWindowParent->SetAlign(Ui::TAlign::alClient);
  FWVWindowParent->SetVisible(true);
  try {
    FWVWindowParent->SetColor(Ui::clWhite);
  } catch (const std::exception&) {
    // The colour only shows before the browser draws.
  }
  Log("WebView 初始化：WindowParent 创建完成。");

  ShowLoadingOverlay("EnsureWebViewCreated: 初始化 WebView2");
  StartBrowser();
}

void TMainForm::StartBrowser() {
  if (FWVLoader != nullptr) {
    Log("WebView 初始化：复用构造函数中已启动的 Loader。");
  } else {
    FWVLoader = new TWVLoader(this);
    FWVLoader->SetUserDataFolder(GetWebViewCacheFolder());
    FWVLoader->SetLanguage(FUiLanguage);  // the browser's own texts in the window's language
    if (GlobalWebView2Loader == nullptr) GlobalWebView2Loader = FWVLoader;
    if (!Platform::CreateDirectories(FWVLoader->UserDataFolder())) {
      const std::string reason = "Unable to create directory " + FWVLoader->UserDataFolder();
      Ui::ShowMessageBox(Tr("err.cache_dir_create") + reason);
      Log("WebView 初始化：创建缓存目录失败：" + reason);
      if (GlobalWebView2Loader == FWVLoader) GlobalWebView2Loader = nullptr;
      Ui::FreeAndNil(FWVLoader);
      FWebViewCreated = false;
      return;
    }
    FWVLoader->StartWebView2();
    Log("WebView 初始化：Loader 在 DoShow 时创建并启动（构造函数未提前启动）。");
  }
  if (GlobalWebView2Loader == nullptr) GlobalWebView2Loader = FWVLoader;

  // The loader completes through the message queue, so the wait keeps pumping it.
  int waited = 0;
  while (!FWVLoader->Initialized() && !FWVLoader->InitializationError() && waited < kLoaderWaitLimitMs) {
    Ui::Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(kLoaderPollMs));
    waited += kLoaderPollMs;
  }

  if (FWVLoader->InitializationError()) {
    const std::string error = FWVLoader->ErrorMessage();
    const TWVResult code = FWVLoader->ErrorCode();
    if (const auto delay = FStartRetry.NextDelay(code)) {
      // The runtime is busy or the folder is still held: it heals by itself.
      Log("WebView 初始化：Loader 初始化失败（可自行恢复），" + std::to_string(*delay) + " ms 后释放 Loader 并重试：" +
          error);
      FreeLoader();
      ScheduleStartRetry(*delay);
      return;  // FWebViewCreated stays set: the retry is on its way
    }
    Ui::ShowMessageBox(Tr("err.loader_init") + error);
    Log("WebView 初始化：Loader 初始化失败：" + error);
    // A loader that failed for a passing reason is not kept: the next show starts anew.
    if (TStartRetry::IsTransient(code)) FreeLoader();
    FWebViewCreated = false;
    return;
  }
  if (!FWVLoader->Initialized()) {
    Ui::ShowMessageBox(Tr("err.loader_timeout"));
    Log("WebView 初始化：Loader 初始化超时（5秒）。");
    FWebViewCreated = false;
    WatchLateEnvironment();  // the browser is built when the environment comes
    return;
  }
  Log("WebView 初始化：Loader 就绪，实际等待 " + std::to_string(waited) + " ms。（若构造函数提前启动，本值应接近 0）");

  FreeBrowser();  // one that failed to start before
  FWVBrowser = new TWVBrowser(this);
  FWVWindowParent->SetBrowser(FWVBrowser);
  FWVBrowser->OnAfterCreated = [this](TWVBrowser& sender) { OnBrowserAfterCreated(sender); };
  FWVBrowser->OnInitializationError = [this](TWVBrowser& sender, TWVResult code, const std::string& message) {
    OnBrowserInitializationError(sender, code, message);
  };
  FWVBrowser->OnWebResourceRequested = [this](TWVBrowser& sender, TWVBrowser& webView,
                                              TWVWebResourceRequestedArgs& args) {
    OnWebResourceRequested(sender, webView, args);
  };
  FWVBrowser->OnWebMessageReceived = [this](TWVBrowser& sender, TWVBrowser& webView, TWVWebMessageReceivedArgs& args) {
    OnBrowserWebMessageReceived(sender, webView, args);
  };
  FWVBrowser->OnNavigationStarting = [this](TWVBrowser& sender, TWVNavigationStartingArgs& args) {
    OnBrowserNavigationStarting(sender, args);
  };
  FWVBrowser->OnNewWindowRequested = [this](TWVBrowser& sender, TWVNewWindowRequestedArgs& args) {
    OnBrowserNewWindowRequested(sender, args);
  };
  FWVBrowser->OnProcessFailed = [this](TWVBrowser& sender, const TWVProcessFailedArgs& args) {
    OnBrowserProcessFailed(sender, args);
  };
  Log("WebView 初始化：Browser 创建完成，事件已绑定。");

  FWVWindowParent->UpdateSize();
  Log("WebView 初始化：WindowParent.UpdateSize 已调用。");

  if (FWVBrowser->CreateBrowser(FWVWindowParent->Handle(), FWVLoader->Environment())) {
    Log("WebView 初始化：CreateBrowser 已调用（使用 FWVLoader.Environment），等待 OnAfterCreated 回调。");
  } else {
    Log("WebView 初始化：CreateBrowser 返回 False（可能原因：Environment 无效/句柄异常）。");
    Ui::ShowMessageBox(Tr("err.create_browser"));
    FWebViewCreated = false;
  }
}

void TMainForm::OnBrowserAfterCreated(TWVBrowser&) {
  FInitCompleted = true;
  FStartRetry.Reset();
  Log("OnBrowserAfterCreated 触发：WebView 控制器创建完成。");
  if (FWVWindowParent != nullptr) {
    FWVWindowParent->UpdateSize();
    FWVWindowParent->SetVisible(true);
    FWVWindowParent->Invalidate();
    FWVWindowParent->Repaint();
  }
  try {
    EnsureWebBundleLoaded();
    InstallWebResourceFilter();
    FPendingIndexUrl = ResolveEntryUrl();
    // The entry page loads once the listener is in place (the runtime applies it
    // asynchronously), so that its document has it.
    InjectSystemResumeListener();
    Invalidate();
    Update();
  } catch (const std::exception& error) {
    Log(std::string("加载入口 URL 异常：") + error.what());
    ShowMessageBoxLater(Tr("err.navigate_entry") + error.what());
  }
}

void TMainForm::NavigateToPendingEntry() {
  if (FPendingIndexUrl.empty() || FWVBrowser == nullptr) return;
  Log("准备直接加载入口页：" + FPendingIndexUrl);
  FWVBrowser->Navigate(FPendingIndexUrl);
  FPendingIndexUrl.clear();
}

void TMainForm::OnBrowserInitializationError(TWVBrowser&, TWVResult aErrorCode, const std::string& aErrorMessage) {
  const std::string detail = ErrorWithCode(aErrorMessage, aErrorCode);
  if (const auto delay = FStartRetry.NextDelay(aErrorCode)) {
    // The browser's folder is still held by one that has not ended: it heals by itself.
    Log("OnBrowserInitializationError：" + detail + "，" + std::to_string(*delay) + " ms 后释放浏览器与 Loader 并重试。");
    ScheduleStartRetry(*delay);  // the browser is freed there, not inside its own event
    return;
  }
  ShowMessageBoxLater(Tr("err.webview_init") + detail);
  Log("OnBrowserInitializationError：" + detail);
  // No browser came: the next show of the window tries again.
  FWebViewCreated = false;
}

// ---- Serving the bundle

void TMainForm::EnsureWebBundleLoaded() {
  if (FWebBundle == nullptr) throw std::runtime_error("Web 资源包管理器未初始化。");
  if (FWebBundle->Loaded()) return;
  Log("开始加载 Web 内存资源包（资源读取/校验/解压）。");
  FWebBundle->LoadFromResource();
  Log("Web 内存资源包加载完成。");
}

void TMainForm::InstallWebResourceFilter() {
  if (FWebResourceFilterInstalled) return;
  if (FWVBrowser == nullptr || !FWVBrowser->CoreWebView2())
    throw std::runtime_error("CoreWebView2 尚未就绪，无法安装资源过滤器。");
  const std::string pattern = WebResourceFilterPattern();
  if (!FWVBrowser->AddWebResourceRequestedFilter(pattern, TWVWebResourceContext::All))
    throw std::runtime_error("AddWebResourceRequestedFilter 失败：返回 False");
  FWebResourceFilterInstalled = true;
  Log("WebResourceRequested 过滤器安装成功：" + pattern);
}

std::string TMainForm::ResolveEntryUrl() {
  EnsureWebBundleLoaded();
  const std::string url = TWebAppBundle::BuildEntryUrl();
  Log("入口 URL 决策：使用内存资源包入口=" + url);
  return url;
}

void TMainForm::OnWebResourceRequested(TWVBrowser&, TWVBrowser&, TWVWebResourceRequestedArgs& aArgs) {
  if (FWebBundle == nullptr || !FWebBundle->Loaded()) return;
  std::string uri;
  try {
    if (!aArgs.GetRequestUri(uri) || uri.empty()) return;
    if (!IsOnVirtualOrigin(uri)) return;
    TWVEnvironment* environment = FWVLoader != nullptr ? FWVLoader->Environment() : nullptr;
    if (environment == nullptr) throw std::runtime_error("WebView2 环境不可用。");

    std::span<const uint8_t> content;
    std::string_view mimeType;
    TWVWebResourceResponseRef response;
    if (FWebBundle->TryGetFile(uri, content, mimeType)) {
      const std::string headers = "Content-Type: " + std::string(mimeType) +
                                  "\r\nCache-Control: no-store, no-cache, must-revalidate\r\nPragma: no-cache";
      // The web view gets a copy of its own; the bundle's map is never shared.
      const TWVResult result = environment->CreateWebResourceResponse(
          std::vector<uint8_t>(content.begin(), content.end()), 200, "OK", headers, response);
      if (result >= 0 && response)
        aArgs.SetResponse(response);
      else
        Log("CreateWebResourceResponse(200) 失败：0x" + StatusHex(static_cast<uint32_t>(result)) + ", url=" + uri);
    } else {
      const TWVResult result = environment->CreateWebResourceResponse(
          std::vector<uint8_t>(kNotFoundBody.begin(), kNotFoundBody.end()), 404, "Not Found",
          "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store", response);
      if (result >= 0 && response)
        aArgs.SetResponse(response);
      else
        Log("CreateWebResourceResponse(404) 失败：0x" + StatusHex(static_cast<uint32_t>(result)) + ", url=" + uri);
    }
  } catch (const std::exception& error) {
    Log(std::string("OnWebResourceRequested 异常：") + error.what());
  }
}

// ---- The message channel

void TMainForm::OnBrowserWebMessageReceived(TWVBrowser&, TWVBrowser&, TWVWebMessageReceivedArgs& aArgs) {
  // Only the page itself may talk to the bridge: a top-level document of the virtual
  // origin (frames cannot post at all).
  const std::string source = aArgs.Source();
  if (!IsOnVirtualOrigin(source)) {
    Log("已丢弃来源不可信的网页消息：" + source);
    return;
  }
  // A page cannot make the host copy more than this: a larger message is dropped before
  // its text is read, or at the latest right after (its UTF-8 form may be longer).
  if (aArgs.WebMessageMinimumSize() > kMaxWebMessageBytes) {
    Log("已丢弃过大的网页消息：超过 64 MiB 上限（至少 " + std::to_string(aArgs.WebMessageMinimumSize()) + " 字节）");
    return;
  }
  std::string json;
  if (!aArgs.GetWebMessageAsJson(json)) return;
  if (json.size() > kMaxWebMessageBytes) {
    Log("已丢弃过大的网页消息：超过 64 MiB 上限（" + std::to_string(json.size()) + " 字节）");
    return;
  }
  if (FLoadingPanel != nullptr) HideLoadingOverlay("OnBrowserWebMessageReceived: 收到前端消息");
  // The one copy of the text that the host keeps: unwrapped and parsed in place.
  UnwrapWebMessageJsonInPlace(json);
  DispatchWebMessage(std::move(json));
}

void TMainForm::DispatchWebMessage(std::string message) {
  std::string reply;
  if (HandleBridgeMessage(std::move(message), reply)) PostBridgeReply(reply);
  // A reply may hold the authentication seed or a token: gone once posted.
  Platform::SecureZeroContents(reply);
}

void TMainForm::PostBridgeReply(const std::string& reply) {
  if (!FInitCompleted || FWVBrowser == nullptr) return;
  FWVBrowser->PostWebMessageAsString(reply);
}

void TMainForm::OnBrowserNavigationStarting(TWVBrowser&, TWVNavigationStartingArgs& aArgs) {
  if (IsOnVirtualOrigin(aArgs.Uri)) return;
  aArgs.Cancel = true;
  Log("已拒绝离开虚拟源的顶层导航：" + aArgs.Uri);
}

void TMainForm::OnBrowserNewWindowRequested(TWVBrowser&, TWVNewWindowRequestedArgs& aArgs) {
  aArgs.Handled = true;  // and no window is given: none opens, the page stays
  Log("已拒绝网页打开新窗口：" + aArgs.Uri);
}

// ---- The system resume notice

void TMainForm::HandlePowerBroadcast(Ui::TMessage& message) {
  if (message.WParam != PBT_APMRESUMEAUTOMATIC && message.WParam != PBT_APMRESUMESUSPEND) return;
  Log("检测到系统休眠恢复事件，准备调用前端 handleSystemResume。");
  // The background thread only sleeps; the notice itself runs on the user-interface
  // thread, and only while the window is still open there.
  std::weak_ptr<TMainForm*> target = FResumeTarget;
  std::thread([target] {
    std::this_thread::sleep_for(kResumeNoticeDelay);
    Ui::Application->Synchronize([target] {
      if (const auto form = target.lock(); form && !Ui::Application->Terminated()) (*form)->NotifySystemResume();
    });
  }).detach();
}

void TMainForm::NotifySystemResume() {
  if (!FInitCompleted) {
    Log("系统恢复：WebView 尚未初始化完成，跳过 handleSystemResume 调用。");
    return;
  }
  if (FWVBrowser == nullptr || !FWVBrowser->CoreWebView2()) {
    Log("系统恢复：WebView2 尚未就绪，跳过 handleSystemResume 调用。");
    return;
  }
  try {
    if (FWVBrowser->ExecuteScript(kSystemResumeDispatchScript))
      Log("系统恢复：已执行 JavaScript 触发 pcSystemResume 事件");
    else
      Log("系统恢复：JavaScript 代码执行失败（WebView 可能未就绪）");
  } catch (const std::exception& error) {
    Log(std::string("系统恢复：调用 handleSystemResume 异常 = ") + error.what());
  }
}

void TMainForm::InjectSystemResumeListener() {
  if (FWVBrowser == nullptr || !FWVBrowser->CoreWebView2()) {
    Log("注入系统恢复监听器：WebView2 尚未就绪，跳过注入。");
    NavigateToPendingEntry();
    return;
  }
  try {
    // Every top-level document gets the listener when it is created, before the page's
    // own scripts: the entry page, and every reload of it. The entry page waits for
    // the completion; a listener that failed still lets it load.
    TWVBrowser* browser = FWVBrowser;
    const bool submitted = FWVBrowser->AddScriptToExecuteOnDocumentCreated(
        kSystemResumeListenerScript, [this, browser](TWVResult result) {
          if (browser != FWVBrowser) return;  // a browser made since has its own
          if (result < 0)
            Log("注入系统恢复监听器：注册失败：0x" + StatusHex(static_cast<uint32_t>(result)) + "，仍加载入口页");
          else
            Log("注入系统恢复监听器：已生效");
          NavigateToPendingEntry();
        });
    if (submitted) {
      Log("注入系统恢复监听器：JavaScript 代码已提交执行");
      return;
    }
    Log("注入系统恢复监听器：JavaScript 代码执行失败（WebView 可能未就绪）");
  } catch (const std::exception& error) {
    Log(std::string("注入系统恢复监听器异常：") + error.what());
  }
  NavigateToPendingEntry();
}
