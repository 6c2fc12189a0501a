// The web view components on the real WebKitGTK, in a window on the test's display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/DeveloperTools.h"
#include "platform/FileSystem.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"
#include "platform/webview/WVWindowParent.h"
#include "tests/support/TestSupport.h"

namespace {

// The trailing slash matters: prefix checks against this text do not match a longer host name that
// merely begins the same way. What follows the slash is the key into FFiles.
constexpr const char* kOrigin = "pellokin-test://app.test.invalid/";

// Runs the main loop until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the deadline, so one that already holds succeeds without
  // touching the main loop. A condition that is always false turns this into a fixed wait during
  // which events are still dispatched.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Copies by length, so zero bytes inside a body survive.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A page served from memory by the browser's resource event.
struct TServedFile {
  int Status = 200;
  std::string Reason = "OK";
  // Header lines are separated by CRLF, with none after the last.
  std::string Headers;
  std::string Body;
};

// Each test gets its own window, loader and browser. SetUp brings them up in stages, running the
// main loop between them because the loader and the controller report back through it. The
// browser's handlers then record what happens in the member vectors, and tests wait on those with
// RunUntil.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    FParent = std::make_unique<TWVWindowParent>(nullptr);
    FWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(FWindow), 400, 300);
    gtk_container_add(GTK_CONTAINER(FWindow), static_cast<GtkWidget*>(FParent->Handle()));
    gtk_widget_show_all(FWindow);

    FLoader.SetUserDataFolder(FData.Join("WebView2Cache"));
    ASSERT_TRUE(FLoader.StartWebView2());
    // Starting only begins the work; Environment() is used below, after the loader has reported
    // itself initialized.
    ASSERT_TRUE(RunUntil([&] { return FLoader.Initialized(); }));

    // The handlers are in place before the browser is created, so the creation event cannot be
    // missed.
    FBrowser.OnAfterCreated = [&](TWVBrowser&) { FCreated = true; };
    FBrowser.OnWebMessageReceived = [&](TWVBrowser&, TWVBrowser&, TWVWebMessageReceivedArgs& args) {
      std::string json;
      // A failed ASSERT in a handler leaves only the handler; the test itself runs on and is
      // marked as failed.
      ASSERT_TRUE(args.GetWebMessageAsJson(json));
      FMessages.push_back(json);
      FSources.push_back(args.Source());
    };
    FBrowser.OnWebResourceRequested = [&](TWVBrowser&, TWVBrowser&, TWVWebResourceRequestedArgs& args) {
      std::string uri;
      ASSERT_TRUE(args.GetRequestUri(uri));
      FRequested.push_back(uri);
      // The filter admits only URIs that begin with kOrigin, so cutting off its length leaves the
      // path. The query is dropped for the lookup: "a.js?v=1" finds the entry "a.js".
      const std::string path = uri.substr(std::string(kOrigin).size());
      const auto found = FFiles.find(path.substr(0, path.find('?')));
      if (found == FFiles.end()) return;  // left unanswered
      TWVWebResourceResponseRef response;
      const TServedFile& file = found->second;
      ASSERT_EQ(FLoader.Environment()->CreateWebResourceResponse(Bytes(file.Body), file.Status, file.Reason,
                                                                 file.Headers, response),
                WV_S_OK);
      args.SetResponse(response);
    };
    FParent->SetBrowser(&FBrowser);
    ASSERT_TRUE(FBrowser.CreateBrowser(FParent->Handle(), FLoader.Environment()));
    EXPECT_FALSE(FBrowser.CoreWebView2()) << "the controller is reported through the main loop";
    ASSERT_TRUE(RunUntil([&] { return FCreated; }));
    ASSERT_TRUE(FBrowser.CoreWebView2());
    // Added once the core view exists and before any navigation, so the first page request already
    // reaches the handler above.
    ASSERT_TRUE(FBrowser.AddWebResourceRequestedFilter(std::string(kOrigin) + "*", TWVWebResourceContext::All));
  }

  void TearDown() override {
    // Destroys the window with the widgets in it while the C++ members are still alive; FWindow is
    // null if SetUp stopped early.
    if (FWindow) gtk_widget_destroy(FWindow);
  }

  // Serving the same path again replaces the earlier file, and no-store keeps the old body from
  // being reused from a cache. That is how one test can open index.html twice.
  void Serve(const std::string& path, const std::string& body, const std::string& type = "text/html; charset=utf-8") {
    FFiles[path] = TServedFile{200, "OK", "Content-Type: " + type + "\r\nCache-Control: no-store", body};
  }

  // Navigations of the page and its frames stay on the origin; FAsked keeps every URI asked about.
  void RefuseNavigationsOutsideTheOrigin() {
    FBrowser.OnNavigationStarting = [&](TWVBrowser&, TWVNavigationStartingArgs& args) {
      FAsked.push_back(args.Uri);
      // rfind with position 0 can match only at the start, so any other result, npos included,
      // means a foreign URI.
      args.Cancel = args.Uri.rfind(kOrigin, 0) != 0;
    };
  }

  // Opens a page whose script posts its findings; waits for `count` messages.
  void OpenPage(const std::string& html, size_t count) {
    Serve("index.html", html);
    ASSERT_TRUE(FBrowser.Navigate(std::string(kOrigin) + "index.html"));
    // The count covers all messages since the test began or since FMessages was last cleared, not
    // just those of this page.
    ASSERT_TRUE(RunUntil([&] { return FMessages.size() >= count; })) << "messages: " << FMessages.size();
  }

  // Declared first and so destroyed last, after the loader and browser that use the folder.
  TestSupport::TTempFolder FData;
  GtkWidget* FWindow = nullptr;
  TWVLoader FLoader{nullptr};
  std::unique_ptr<TWVWindowParent> FParent;  // made once GTK is up
  TWVBrowser FBrowser{nullptr};
  bool FCreated = false;
  // FMessages and FSources grow together, so equal indexes belong to the same message. FAsked
  // stays empty unless RefuseNavigationsOutsideTheOrigin was called.
  std::vector<std::string> FMessages, FSources, FRequested, FAsked;
  std::map<std::string, TServedFile> FFiles;
};

TEST_F(WebViewTest, LoaderKeepsWebsiteDataInItsFolder) {
  EXPECT_FALSE(FLoader.InitializationError());
  EXPECT_TRUE(Platform::DirectoryExists(FData.Join("WebView2Cache")));
  EXPECT_NE(FLoader.Environment(), nullptr);
}

TEST_F(WebViewTest, PageMessagesArriveAsJsonTextWithTheirSource) {
  OpenPage(R"(<script>
    chrome.webview.postMessage({type: "a", n: 1, s: "q\"\\\n"});
    chrome.webview.postMessage("plain \"text\"");
    chrome.webview.postMessage(42);
    chrome.webview.postMessage(null);
  </script>)",
           4);
  // Each value arrives as the JSON text of what was posted: objects stay compact and in key order,
  // while strings keep their quotes, which is why later tests compare against quoted text.
  EXPECT_EQ(FMessages[0], R"({"type":"a","n":1,"s":"q\"\\\n"})");
  EXPECT_EQ(FMessages[1], R"("plain \"text\"")");
  EXPECT_EQ(FMessages[2], "42");
  EXPECT_EQ(FMessages[3], "null");
  for (const std::string& source : FSources) EXPECT_EQ(source, std::string(kOrigin) + "index.html");
}

TEST_F(WebViewTest, HostStringsReachListenersAsData) {
  // The page posts "ready" only after adding both listeners, so the host strings sent next cannot
  // arrive too early. The second listener removes itself while the first message is being
  // dispatched.
  OpenPage(R"(<script>
    const seen = [];
    function first(e) { seen.push("1:" + e.data); if (seen.length === 3) chrome.webview.postMessage(seen); }
    function second(e) { seen.push("2:" + typeof e.data); chrome.webview.removeEventListener("message", second); }
    chrome.webview.addEventListener("message", first);
    chrome.webview.addEventListener("message", second);
    chrome.webview.postMessage("ready");
  </script>)",
           1);
  ASSERT_TRUE(FBrowser.PostWebMessageAsString(R"({"ok":true,"s":"</script>\u2028"})"));
  ASSERT_TRUE(FBrowser.PostWebMessageAsString("second"));
  ASSERT_TRUE(RunUntil([&] { return FMessages.size() >= 2; }));
  // The first string gives two entries, one from each listener; the second gives only "1:second",
  // because the other listener is gone. That makes three, so the page posts the array, whose
  // encoding doubles the backslash and escapes the quotes.
  EXPECT_EQ(FMessages[1], R"(["1:{\"ok\":true,\"s\":\"</script>\\u2028\"}","2:string","1:second"])");
}

TEST_F(WebViewTest, ResponsesCarryStatusReasonHeadersAndBody) {
  // The explicit length of 3 is needed because the body begins with a zero byte, which would
  // otherwise end the string at once.
  FFiles["data.bin"] = TServedFile{200, "OK", "Content-Type: application/octet-stream\r\nCache-Control: no-store, no-cache, must-revalidate\r\nPragma: no-cache",
                                   std::string("\x00\x01\xFF", 3)};
  FFiles["empty.js"] = TServedFile{200, "OK", "Content-Type: application/javascript; charset=utf-8", ""};
  FFiles["gone"] = TServedFile{404, "Not Found", "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store", "Not Found"};
  OpenPage(R"(<script>
    async function probe(path) {
      const r = await fetch(path);
      const bytes = Array.from(new Uint8Array(await r.arrayBuffer()));
      return [r.status, r.statusText, r.headers.get("Content-Type"), r.headers.get("Cache-Control"), r.headers.get("Pragma"), bytes];
    }
    (async () => {
      const result = [];
      for (const path of ["data.bin", "empty.js", "gone"]) { try { result.push(await probe(path)); } catch (e) { result.push(path + " " + e); } }
      chrome.webview.postMessage(result);
    })().catch(e => chrome.webview.postMessage("error " + e));
  </script>)",
           1);
  // A header that was not served reads as null, an empty body as [], and the nine numbers of the
  // last entry are the bytes of "Not Found".
  EXPECT_EQ(FMessages[0],
            R"([[200,"OK","application/octet-stream","no-store, no-cache, must-revalidate","no-cache",[0,1,255]],)"
            R"([200,"OK","application/javascript; charset=utf-8",null,null,[]],)"
            R"([404,"Not Found","text/plain; charset=utf-8","no-store",null,[78,111,116,32,70,111,117,110,100]]])");
}

TEST_F(WebViewTest, UnansweredRequestFailsInThePage) {
  // FFiles has no missing.css, so the handler returns without setting a response. The page must
  // see a rejected fetch rather than a response with an error status.
  OpenPage(R"(<script>
    fetch("missing.css").then(r => chrome.webview.postMessage("answered " + r.status),
                              () => chrome.webview.postMessage("failed"));
  </script>)",
           1);
  EXPECT_EQ(FMessages[0], R"("failed")");
}

TEST_F(WebViewTest, FramesCannotReachTheHost) {
  // A frame of another origin (a sandboxed one) has neither the page's API nor the
  // relay's handler, and cannot reach its parent's API.
  RefuseNavigationsOutsideTheOrigin();
  // The frame reports through window.postMessage, the one channel open to it, and the parent
  // passes the text on to the host. The chained && yields undefined instead of throwing when
  // window.webkit is absent.
  Serve("frame.html", R"(<script>
      const found = [typeof window.chrome, typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pellokinHost)];
      try { parent.chrome.webview.postMessage("from frame"); found.push("parent reached"); } catch (e) { found.push("parent blocked"); }
      parent.postMessage(found.join(","), "*");
    </script>)");
  OpenPage(R"(<body><script>
    window.addEventListener("message", e => chrome.webview.postMessage("frame says " + e.data));
    const frame = document.createElement("iframe");
    frame.sandbox = "allow-scripts";
    frame.src = "frame.html";
    document.body.appendChild(frame);
  </script></body>)",
           1);
  EXPECT_EQ(FMessages[0], R"("frame says undefined,undefined,parent blocked")");
  // A second message would mean that the frame's own "from frame" had reached the host directly.
  EXPECT_EQ(FMessages.size(), 1u);
}

// WebKitGTK does not say which frame a navigation is for, so a frame's navigations are
// asked about too, before anything is fetched, and a refused one leaves the frame as it was.
TEST_F(WebViewTest, FrameNavigationsAreAskedAboutToo) {
  RefuseNavigationsOutsideTheOrigin();
  Serve("frame.html", "<p id=inside>frame</p><script>parent.postMessage('frame loaded', '*')</script>");
  // Once the frame has loaded, the parent points it at a data: page and looks inside it a second
  // later. Had that page loaded, contentDocument would be null for its foreign origin, the lookup
  // would throw and the second message would never come. The escaped slash keeps the inner tag
  // from ending the outer script.
  OpenPage(R"(<body><script>
    const frame = document.createElement("iframe");
    window.addEventListener("message", e => {
      chrome.webview.postMessage(e.data);
      frame.src = "data:text/html,<script>parent.postMessage('data frame', '*')<\/script>";
      setTimeout(() => chrome.webview.postMessage(frame.contentDocument.getElementById("inside").textContent), 1000);
    }, {once: true});
    frame.src = "frame.html";
    document.body.appendChild(frame);
  </script></body>)",
           2);
  EXPECT_EQ(FMessages[0], R"("frame loaded")");
  // This is the text of the original paragraph, so the refused navigation left the document in
  // place.
  EXPECT_EQ(FMessages[1], R"("frame")");
  EXPECT_NE(std::find(FAsked.begin(), FAsked.end(), std::string(kOrigin) + "frame.html"), FAsked.end());
  EXPECT_NE(std::find_if(FAsked.begin(), FAsked.end(), [](const std::string& uri) { return uri.rfind("data:", 0) == 0; }),
            FAsked.end());
}

TEST_F(WebViewTest, TopLevelNavigationCanBeRefused) {
  std::vector<std::string> asked;
  // Same rule as RefuseNavigationsOutsideTheOrigin, but with a list local to this test.
  FBrowser.OnNavigationStarting = [&](TWVBrowser&, TWVNavigationStartingArgs& args) {
    asked.push_back(args.Uri);
    args.Cancel = args.Uri.rfind(kOrigin, 0) != 0;
  };
  Serve("second.html", "<script>chrome.webview.postMessage('second page')</script>");
  // The second timer belongs to the first page, so it can fire at 300 ms only if the refused
  // navigation did not replace that page.
  OpenPage(R"(<script>
    chrome.webview.postMessage("first page");
    setTimeout(() => { location.href = "data:text/html,<b>elsewhere</b>"; }, 0);
    setTimeout(() => { location.href = "second.html"; }, 300);
  </script>)",
           2);
  EXPECT_EQ(FMessages[1], R"("second page")");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "data:text/html,<b>elsewhere</b>"), asked.end());
}

TEST_F(WebViewTest, ScriptsRunInTheTopLevelDocument) {
  OpenPage("<script>chrome.webview.postMessage('loaded')</script>", 1);
  ASSERT_TRUE(FBrowser.ExecuteScript("(function(){ chrome.webview.postMessage(document.title + '|' + (window === top)); return 'x'; })()"));
  ASSERT_TRUE(RunUntil([&] { return FMessages.size() >= 2; }));
  // The page has no title, so nothing stands before the bar; "true" shows that the script ran in
  // the top window.
  EXPECT_EQ(FMessages[1], R"("|true")");
}

// A page that hangs (for(;;){}) is reported as unresponsive, again every few seconds
// while it hangs, as the WebView2 runtime does; ending its process reports the exit,
// stops the reports, and the view loads pages again.
TEST_F(WebViewTest, HungPageIsReportedRepeatedlyUntilItsProcessIsEnded) {
  // Arrival times are kept along with the kinds, since the spacing of the reports is checked as
  // well.
  std::vector<std::pair<TWVProcessFailedKind, std::chrono::steady_clock::time_point>> failures;
  FBrowser.OnProcessFailed = [&](TWVBrowser&, const TWVProcessFailedArgs& args) {
    failures.emplace_back(args.Kind, std::chrono::steady_clock::now());
  };
  // The message goes out 100 ms before the endless loop begins, otherwise OpenPage would wait in
  // vain.
  OpenPage("<script>chrome.webview.postMessage('hanging'); setTimeout(() => { for (;;) {} }, 100)</script>", 1);
  // Sleeps past the 100 ms timer, so the page is already hanging when the next navigation asks
  // something of it.
  g_usleep(300 * 1000);
  // WebKit notices a hang when the process does not answer a request in time.
  Serve("next.html", "<script>chrome.webview.postMessage('next')</script>");
  FBrowser.Navigate(std::string(kOrigin) + "next.html");
  const auto count = [&](TWVProcessFailedKind kind) {
    return std::count_if(failures.begin(), failures.end(), [&](const auto& failure) { return failure.first == kind; });
  };
  // Two reports lie several seconds apart, hence 40 s instead of the default 15 s.
  ASSERT_TRUE(RunUntil([&] { return count(TWVProcessFailedKind::RenderProcessUnresponsive) >= 2; }, 40000))
      << "reports: " << failures.size();
  const auto apart = failures[1].second - failures[0].second;
  EXPECT_GE(apart, std::chrono::milliseconds(4000));
  EXPECT_LE(apart, std::chrono::milliseconds(15000)) << "within the gap that still counts as one hang";
  EXPECT_EQ(count(TWVProcessFailedKind::RenderProcessExited), 0);

  ASSERT_TRUE(FBrowser.TerminatePageProcess());
  ASSERT_TRUE(RunUntil([&] { return count(TWVProcessFailedKind::RenderProcessExited) == 1; }));
  const size_t reports = failures.size();
  // Keeps the main loop running for 6 s, longer than the 4 s minimum gap checked above, so that a
  // repeat timer still alive could fire.
  RunUntil([] { return false; }, 6000);
  EXPECT_EQ(failures.size(), reports) << "no more reports once the hung process is gone";

  // Without this the old "hanging" message would satisfy the count of 1 before the new page had
  // loaded.
  FMessages.clear();
  OpenPage("<script>chrome.webview.postMessage('back')</script>", 1);
  EXPECT_EQ(FMessages[0], R"("back")");
}

TEST(WebViewLoader, FolderThatCannotBeMadeIsAnInitializationError) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  TestSupport::TTempFolder data;
  TestSupport::WriteText(data.Join("file"), "x");
  TWVLoader loader(nullptr);
  GlobalWebView2Loader = &loader;
  // "file" is a regular file, so no folder can be made beneath it, whatever rights the user has.
  loader.SetUserDataFolder(data.Join("file") + "/cache");
  // The failure is known as soon as the call returns; no main loop is run before the checks below.
  EXPECT_FALSE(loader.StartWebView2());
  EXPECT_TRUE(loader.InitializationError());
  EXPECT_FALSE(loader.Initialized());
  EXPECT_NE(loader.ErrorMessage().find("cannot be created"), std::string::npos);
  EXPECT_EQ(loader.Environment(), nullptr);
}

TEST(WebViewLoader, DestroyedLoaderClearsTheDefaultReference) {
  auto* loader = new TWVLoader(nullptr);
  // The loader's destructor resets the global that points to it, so the loader on the stack in the
  // test above leaves no dangling pointer behind either.
  GlobalWebView2Loader = loader;
  delete loader;
  EXPECT_EQ(GlobalWebView2Loader, nullptr);
}

// A shipped build's view (this executable), or a developer build's (the same tests
// built with PELLOKIN_DEVTOOLS, run as pellokin_webview_devtools_tests).
class WebViewLockdown : public WebViewTest {
 protected:
  void SetUp() override {
    // The sink is installed before the base SetUp so that lines written while the view is created
    // are kept too. It captures this, so TearDown must put the old one back before the fixture
    // goes away.
    FOldSink = Platform::SetDebugOutputSink([this](const std::string& line) { FTrace.push_back(line); });
    WebViewTest::SetUp();
    RefuseNavigationsOutsideTheOrigin();
  }
  void TearDown() override {
    WebViewTest::TearDown();
    Platform::SetDebugOutputSink(FOldSink);
  }
  // Compares whole lines, so the expected text must include the prefix and the full URI.
  bool Traced(const std::string& line) const { return std::find(FTrace.begin(), FTrace.end(), line) != FTrace.end(); }
  std::string TraceDump() const {
    std::string all;
    for (const std::string& line : FTrace) all += "  " + line + "\n";
    return all;
  }
  // Finds the WebKit widget among the children of the parent's container, or gives nullptr. Only
  // the list is freed; the view is borrowed and stays owned by its container.
  WebKitWebView* View() const {
    GList* children = gtk_container_get_children(GTK_CONTAINER(FParent->Handle()));
    WebKitWebView* view = nullptr;
    for (GList* child = children; child; child = child->next)
      if (WEBKIT_IS_WEB_VIEW(child->data)) view = WEBKIT_WEB_VIEW(child->data);
    g_list_free(children);
    return view;
  }
  // Visible menus and other pop-up windows of this process.
  static int VisiblePopups() {
    // GTK 3 shows menus in top-level windows of the pop-up type, so counting those finds an open
    // context menu. Tooltips would count as well.
    int count = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next)
      if (gtk_widget_get_visible(GTK_WIDGET(window->data)) &&
          gtk_window_get_window_type(GTK_WINDOW(window->data)) == GTK_WINDOW_POPUP)
        ++count;
    g_list_free(windows);
    return count;
  }
  static void HidePopups() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next)
      if (gtk_window_get_window_type(GTK_WINDOW(window->data)) == GTK_WINDOW_POPUP) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
        // Cancelling the menu shell first lets the menu end its own input grab; hiding covers
        // pop-ups that are not menus.
        if (child && GTK_IS_MENU_SHELL(child)) gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        gtk_widget_hide(GTK_WIDGET(window->data));
      }
    g_list_free(windows);
  }
  // Delivers the event straight to the view's widget and takes ownership of it. The view must be
  // realized, since the event needs its GdkWindow.
  void Send(GdkEvent* event) {
    GtkWidget* view = GTK_WIDGET(View());
    // gdk_event_free drops a reference on the event's window, so one is taken here to balance it.
    reinterpret_cast<GdkEventAny*>(event)->window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(view, event);
    gdk_event_free(event);
  }
  void RightClick() {
    // Sends press and release as a real click does; button 3 is the secondary button.
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->button.button = 3;
      event->button.x = event->button.y = 20;
      event->button.time = GDK_CURRENT_TIME;
      Send(event);
    }
  }
  // Builds a key press with both the symbol and a hardware key code. The code comes from the first
  // key that yields the symbol in the current keymap, and stays 0 if there is none.
  void PressKey(guint keyval, guint modifiers) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.keyval = keyval;
    event->key.state = modifiers;
    event->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
        count > 0)
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    g_free(keys);
    Send(event);
  }

  // The tests compare against this flag, so the same code expects menus and inspector in one build
  // and their absence in the other.
  const bool FTools = Platform::DeveloperToolsBuilt();
  std::vector<std::string> FTrace;
  Platform::TDebugSink FOldSink;
};

TEST_F(WebViewLockdown, PermissionRequestsAreDeniedWithoutAPrompt) {
  OpenPage(R"(<script>
    Notification.requestPermission().then(state => chrome.webview.postMessage("notification " + state));
    navigator.geolocation.getCurrentPosition(() => chrome.webview.postMessage("location granted"),
        error => chrome.webview.postMessage("location " + (error.code === error.PERMISSION_DENIED ? "denied" : error.code)));
  </script>)",
           2);
  // The two answers may arrive in either order; sorting puts location before notification.
  std::sort(FMessages.begin(), FMessages.end());
  EXPECT_EQ(FMessages, (std::vector<std::string>{R"("location denied")", R"("notification denied")"}));
  // Here WebKitGTK answers the notification request itself, without asking the view;
  // location is asked, and refused by the host.
  EXPECT_TRUE(Traced("[WEBVIEW] 已拒绝权限请求：location " + std::string(kOrigin) + "index.html")) << TraceDump();
  EXPECT_EQ(VisiblePopups(), 0);
}

TEST_F(WebViewLockdown, DownloadsAreCancelledBeforeAnythingIsWritten) {
  // The clock value makes the name unique to this run, so a file left in the folders by something
  // else cannot fail the check at the end.
  const std::string name = "holiday-" + std::to_string(g_get_monotonic_time()) + ".desktop";
  Serve(name, "[Desktop Entry]\nExec=sh -c 'touch /tmp/owned'\n", "application/x-desktop");
  Serve("app.bin", std::string(4096, 'x'), "application/octet-stream");
  // The blob's address is posted after both clicks, so OpenPage returns only when both downloads
  // have been attempted.
  OpenPage(R"(<body><script>
    const link = document.createElement("a");
    link.href = ")" + name + R"(";
    link.download = ")" + name + R"(";
    document.body.appendChild(link);
    link.click();
    const blob = document.createElement("a");
    blob.href = URL.createObjectURL(new Blob(["from a blob"], {type: "application/octet-stream"}));
    blob.download = "blob-)" + name + R"(";
    document.body.appendChild(blob);
    setTimeout(() => { blob.click(); chrome.webview.postMessage(blob.href); }, 300);
  </script></body>)",
           1);
  ASSERT_TRUE(RunUntil([&] { return Traced("[WEBVIEW] 已取消下载：" + std::string(kOrigin) + name); })) << TraceDump();
  // A blob: link is a navigation off the origin: refused before it could become a download.
  const std::string blobUri = FMessages[0].substr(1, FMessages[0].size() - 2);
  // FMessages[0] is JSON text, so its first and last characters are the quotes that were cut off
  // above.
  ASSERT_EQ(blobUri.rfind("blob:", 0), 0u) << blobUri;
  ASSERT_TRUE(RunUntil([&] { return std::find(FAsked.begin(), FAsked.end(), blobUri) != FAsked.end(); }));

  // A response the view cannot show: ignored, the page stays.
  ASSERT_TRUE(FBrowser.Navigate(std::string(kOrigin) + "app.bin"));
  ASSERT_TRUE(RunUntil([&] { return Traced("[WEBVIEW] 已取消下载：" + std::string(kOrigin) + "app.bin"); }))
      << TraceDump();
  // Gives a download that was not really stopped half a second to create its file before the
  // folders are searched.
  RunUntil([] { return false; }, 500);
  for (const char* folder : {g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir()}) {
    // GLib returns null when no download folder is configured.
    if (folder == nullptr) continue;
    for (const std::string& file : {name, "blob-" + name, std::string("app.bin")})
      EXPECT_FALSE(g_file_test((std::string(folder) + "/" + file).c_str(), G_FILE_TEST_EXISTS)) << folder << "/" << file;
  }
}

TEST_F(WebViewLockdown, RightClickReachesThePageButOpensAMenuOnlyInADeveloperBuild) {
  // The page's listener does not call preventDefault, so whether a menu appears is decided by the
  // host and not by the page.
  OpenPage(R"(<body style="margin:0;height:100vh"><script>
    document.addEventListener("contextmenu", () => chrome.webview.postMessage("contextmenu"));
    chrome.webview.postMessage("ready");
  </script></body>)",
           1);
  RightClick();
  ASSERT_TRUE(RunUntil([&] { return FMessages.size() >= 2; })) << "the page's own handler runs";
  EXPECT_EQ(FMessages[1], R"("contextmenu")");
  // The result is ignored on purpose: a developer build returns as soon as the menu shows, while a
  // shipped build waits out the 1.5 s to show that none comes.
  RunUntil([&] { return VisiblePopups() > 0; }, 1500);
  EXPECT_EQ(VisiblePopups() > 0, FTools);
  // An open menu would otherwise outlive the check and still be there during teardown.
  HidePopups();
}

TEST_F(WebViewLockdown, InspectorOpensOnItsKeysOnlyInADeveloperBuild) {
  OpenPage("<script>chrome.webview.postMessage('ready')</script>", 1);
  WebKitWebView* view = View();
  ASSERT_NE(view, nullptr);
  // The gboolean is turned into a bool first, so that it compares cleanly with FTools.
  EXPECT_EQ(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)) != FALSE, FTools);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  PressKey(GDK_KEY_I, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  // Allows 15 s where the inspector should open, but only 1.5 s where the point is that it does
  // not.
  RunUntil([&] { return webkit_web_inspector_get_web_view(inspector) != nullptr; }, FTools ? 15000 : 1500);
  EXPECT_EQ(webkit_web_inspector_get_web_view(inspector) != nullptr, FTools);
  if (FTools) webkit_web_inspector_close(inspector);
}

TEST_F(WebViewLockdown, ZoomStaysAtOneAndGesturesAreOff) {
  OpenPage("<script>chrome.webview.postMessage('ready')</script>", 1);
  WebKitWebView* view = View();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view)));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // Tries both user routes to zooming in, Ctrl with plus and Ctrl with the wheel, then lets the
  // loop run so that either could take effect.
  PressKey(GDK_KEY_plus, GDK_CONTROL_MASK);
  GdkEvent* scroll = gdk_event_new(GDK_SCROLL);
  scroll->scroll.direction = GDK_SCROLL_UP;
  scroll->scroll.state = GDK_CONTROL_MASK;
  scroll->scroll.x = scroll->scroll.y = 20;
  Send(scroll);
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 1.0);
  webkit_web_view_set_zoom_level(view, 2.0);  // as anything in the process might
  // No main loop iteration lies between the two calls, so the level must be put back to 1.0 while
  // it is being set, not by a later event.
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 1.0);
}

}  // namespace
