// The WebView2 backend of the web view components against the stand-in runtime, in a
// window of the test's own, under Wine. The stand-in is registered in this test's
// Wine prefix as the installed runtime; it records what the backend asked of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/DeveloperTools.h"
#include "platform/webview/WVBrowser.h"
#include "platform/webview/WVLoader.h"
#include "platform/webview/WVWindowParent.h"
#include "platform/windows/Utf16.h"
#include "platform/windows/webview/WebView2Runtime.h"
#include "tests/platform/windows/ThreadMessagePump.h"
#include "tests/support/TestSupport.h"

namespace {

// The final slash belongs to the prefix tests below: without it, a longer host name that begins
// the same way would pass as this origin.
constexpr const char* kOrigin = "https://app.test.invalid/";

using TestSupport::PumpThreadUntil;

// Returns void because the ASSERT macros need it; a failed one leaves this function but not the
// caller. The value is written under the user's key in the 32-bit registry view, the same view
// that RemoveRuntimeFolder opens.
void SetRuntimeFolder(const std::wstring& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Platform::kRuntimeClientStateKey, 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and counts the terminating null: a path of 10 characters is written as 22
  // bytes.
  ASSERT_EQ(RegSetValueExW(key, Platform::kRuntimeFolderValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// A missing key or value is no error, so this can run before a case as well as after one. Only the
// value goes; the key stays.
void RemoveRuntimeFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Platform::kRuntimeClientStateKey, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &key) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(key, Platform::kRuntimeFolderValue);
    RegCloseKey(key);
  }
}

// The stand-in's record, one line per event, without the time stamps.
class TRecord {
 public:
  TRecord() : FPath(FFolder.Join("record.txt")) {
    SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", Platform::Utf8ToWide(FPath).c_str());
  }
  ~TRecord() { SetEnvironmentVariableW(L"PELLOKIN_STANDIN_RECORD", nullptr); }
  // Reads the file anew at each call, so a condition that is polled sees the lines written in the
  // meantime.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = TestSupport::ReadText(FPath);
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      // Drops the stamp up to the first blank: "17 visible 0" becomes "visible 0". A line without
      // a blank stays whole, since npos + 1 is 0.
      lines.push_back(line.substr(line.find(' ') + 1));
      // The last line may lack its line break; it has been added already.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }
  // Compares whole lines, wherever they stand in the record. It says nothing of order, and a line
  // left by an earlier step counts too.
  bool Has(const std::string& line) const {
    for (const std::string& seen : Lines())
      if (seen == line) return true;
    return false;
  }
  // For lines whose end varies. A blank at the end of the prefix closes the word: "document " does
  // not match "document-script-ran".
  bool HasPrefix(const std::string& prefix) const {
    for (const std::string& seen : Lines())
      if (seen.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string Dump() const {
    std::string all;
    for (const std::string& line : Lines()) all += "  " + line + "\n";
    return all;
  }

 private:
  TestSupport::TTempFolder FFolder;
  std::string FPath;
};

class WebView2Loader : public ::testing::Test {
 protected:
  void TearDown() override {
    // Both settings outlive a test, one in the registry and one in the process environment, so
    // they are undone here even when an assertion ended the test early.
    RemoveRuntimeFolder();
    SetEnvironmentVariableW(L"PELLOKIN_STANDIN_ENVIRONMENT_FAILS", nullptr);
  }
  TRecord FRecord;
  TestSupport::TTempFolder FData;
};

TEST_F(WebView2Loader, StartsTheInstalledRuntimeNamedInTheRegistry) {
  SetRuntimeFolder(Platform::Utf8ToWide(PELLOKIN_STANDIN_RUNTIME_FOLDER));
  TWVLoader loader(nullptr);
  loader.SetUserDataFolder(FData.Join("Cache"));
  ASSERT_TRUE(loader.StartWebView2());
  EXPECT_FALSE(loader.Initialized()) << "the environment arrives through the message loop, never inside the call";
  // Waits for either outcome, so that a failure shows at once with its message instead of using up
  // the whole waiting time.
  ASSERT_TRUE(PumpThreadUntil([&] { return loader.Initialized() || loader.InitializationError(); }));
  EXPECT_TRUE(loader.Initialized()) << loader.ErrorMessage();
  EXPECT_NE(loader.Environment(), nullptr);
  // The registry names the version's folder; the DLL is expected at this fixed path below it.
  const std::string dll = std::string(PELLOKIN_STANDIN_RUNTIME_FOLDER) + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  EXPECT_TRUE(FRecord.Has("environment-requested entry=CreateWebViewEnvironmentWithOptionsInternal dll=" + dll +
                          " folder=" + FData.Join("Cache") + " apartment=sta"))
      << FRecord.Dump();
}

// The runtime reads the options during the call: the window's language, a user data
// folder of the program's alone, and the arguments that keep a hidden page's timers.
TEST_F(WebView2Loader, HandsTheRuntimeTheLanguageAnExclusiveFolderAndTheBackgroundArguments) {
  SetRuntimeFolder(Platform::Utf8ToWide(PELLOKIN_STANDIN_RUNTIME_FOLDER));
  TWVLoader loader(nullptr);
  loader.SetUserDataFolder(FData.Join("Cache"));
  loader.SetLanguage("zh-TW");
  ASSERT_TRUE(loader.StartWebView2());
  // Looked for before any message is handled: the line can only be there if the options were read
  // inside the call.
  EXPECT_TRUE(FRecord.Has("environment-options language=zh-TW exclusive=1 target=112.0.1722.45 "
                          "arguments=--disable-background-timer-throttling --disable-renderer-backgrounding "
                          "--disable-backgrounding-occluded-windows --disable-features=IntensiveWakeUpThrottling"))
      << FRecord.Dump();
  // Lets the creation that is under way finish before the loader and its folder go.
  ASSERT_TRUE(PumpThreadUntil([&] { return loader.Initialized() || loader.InitializationError(); }));
}

TEST_F(WebView2Loader, MissingRuntimeIsAnInitializationErrorThatSaysWhatWasLookedFor) {
  // One way for the runtime to be missing. Expected is the beginning of the error message, not all
  // of it.
  struct TCase {
    const char* Name;
    std::wstring RuntimeFolder;  // empty: no registry value
    std::string Expected;
  };
  const std::string empty = FData.Join("EmptyRuntime");
  CreateDirectoryW(Platform::Utf8ToWide(empty).c_str(), nullptr);
  // A runtime folder whose DLL lacks the runtime's export (the loader DLL in its place).
  const std::string wrong = FData.Join("WrongRuntime\\120.0.2210.91");
  const std::string wrongDll = wrong + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  // CreateDirectoryW makes one level at a time, so the folders are listed from the outside in.
  for (const std::string& folder :
       {FData.Join("WrongRuntime"), wrong, wrong + "\\EBWebView", wrong + "\\EBWebView\\x64"})
    CreateDirectoryW(Platform::Utf8ToWide(folder).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(Platform::Utf8ToWide(PELLOKIN_STANDIN_LOADER_DLL).c_str(), Platform::Utf8ToWide(wrongDll).c_str(),
                        FALSE));
  const TCase cases[] = {
      {"no registry value", L"",
       Platform::DeveloperToolsBuilt() ? "WebView2 Runtime is not installed: no WebView2Loader.dll beside the program"
                                       : "WebView2 Runtime is not installed: no EBWebView value under HKCU or HKLM"},
      {"folder without the DLL", Platform::Utf8ToWide(empty),
       "WebView2 Runtime is not installed: " + empty + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll is missing."},
      {"DLL without the export", Platform::Utf8ToWide(wrong),
       "WebView2 Runtime is not usable: " + wrongDll + " does not export CreateWebViewEnvironmentWithOptionsInternal."},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    // Clears what the case before has written, so that each case starts without a value.
    RemoveRuntimeFolder();
    if (!item.RuntimeFolder.empty()) SetRuntimeFolder(item.RuntimeFolder);
    TWVLoader loader(nullptr);
    // These failures are found inside the call, so the state is checked without running the
    // message loop.
    EXPECT_FALSE(loader.StartWebView2());
    EXPECT_TRUE(loader.InitializationError());
    EXPECT_FALSE(loader.Initialized());
    EXPECT_EQ(loader.ErrorMessage().rfind(item.Expected, 0), 0u) << loader.ErrorMessage();
    EXPECT_EQ(loader.Environment(), nullptr);
    EXPECT_FALSE(loader.StartWebView2()) << "a failed loader reports its failure again";
  }
}

TEST_F(WebView2Loader, RuntimeThatFailsToCreateTheEnvironmentIsAnInitializationError) {
  SetRuntimeFolder(Platform::Utf8ToWide(PELLOKIN_STANDIN_RUNTIME_FOLDER));
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_ENVIRONMENT_FAILS", L"1");
  TWVLoader loader(nullptr);
  // Here the start itself succeeds, since the DLL and its export are in order; the failure comes
  // later, through the message loop. 0x80070002 is the HRESULT of the Windows error "file not
  // found".
  ASSERT_TRUE(loader.StartWebView2());
  ASSERT_TRUE(PumpThreadUntil([&] { return loader.Initialized() || loader.InitializationError(); }));
  EXPECT_TRUE(loader.InitializationError());
  EXPECT_NE(loader.ErrorMessage().find("0x80070002"), std::string::npos) << loader.ErrorMessage();
}

// A browser in a plain top-level window of the test.
class WebView2Browser : public ::testing::Test {
 protected:
  // Builds the pieces in the order they depend on each other: registry value, window, window
  // parent, environment, browser, filter. A derived fixture that changes how the browser is
  // created has to do so before it calls this.
  void SetUp() override {
    SetRuntimeFolder(Platform::Utf8ToWide(PELLOKIN_STANDIN_RUNTIME_FOLDER));
    FWindow = CreateWindowExW(0, L"STATIC", L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(FWindow, nullptr);
    FParent = std::make_unique<TWVWindowParent>(nullptr);
    // Puts the parent's window inside the test's own, so that moving, sizing and hiding the outer
    // window act on it as they do in a program.
    SetParent(static_cast<HWND>(FParent->Handle()), FWindow);
    FParent->SetAlign(Ui::TAlign::alClient);
    FParent->SetVisible(true);

    FLoader.SetUserDataFolder(FData.Join("Cache"));
    ASSERT_TRUE(FLoader.StartWebView2());
    // The browser is made from the environment, so this has to be there first.
    ASSERT_TRUE(PumpThreadUntil([&] { return FLoader.Initialized(); })) << FLoader.ErrorMessage();

    FBrowser = std::make_unique<TWVBrowser>(nullptr);
    // The handlers are set before CreateBrowser, so that none of the events of the creation is
    // missed. They write into the fixture's fields, which the tests then read.
    FBrowser->OnAfterCreated = [&](TWVBrowser&) { FCreated = true; };
    FBrowser->OnInitializationError = [&](TWVBrowser&, TWVResult code, const std::string& message) {
      // Code and message are joined as "code message", with the code in decimal; the old-runtime
      // test looks for that beginning.
      FErrors.push_back(std::to_string(code) + " " + message);
    };
    FBrowser->OnWebMessageReceived = [&](TWVBrowser&, TWVBrowser&, TWVWebMessageReceivedArgs& args) {
      std::string json;
      // An ASSERT in a handler leaves the handler only; the test goes on and is marked as failed.
      ASSERT_TRUE(args.GetWebMessageAsJson(json));
      FMessages.push_back(args.Source() + " " + json);
    };
    FBrowser->OnWebResourceRequested = [&](TWVBrowser&, TWVBrowser&, TWVWebResourceRequestedArgs& args) {
      std::string uri;
      ASSERT_TRUE(args.GetRequestUri(uri));
      FRequested.push_back(uri);
      // The address chooses the answer: "unanswered" gets no response, "empty" a response without
      // bytes, and others a small page that repeats the address.
      if (uri.find("unanswered") != std::string::npos) return;
      const std::string body = uri.find("empty") != std::string::npos ? "" : "<p>hello " + uri + "</p>";
      TWVWebResourceResponseRef response;
      ASSERT_EQ(FLoader.Environment()->CreateWebResourceResponse(std::vector<uint8_t>(body.begin(), body.end()), 200,
                                                                 "OK", "Content-Type: text/html\r\nPragma: no-cache",
                                                                 response),
                WV_S_OK);
      args.SetResponse(response);
    };
    FBrowser->OnNavigationStarting = [&](TWVBrowser&, TWVNavigationStartingArgs& args) {
      // Cancels what does not begin with the origin. A blob address that merely contains the
      // origin is cancelled too.
      args.Cancel = args.Uri.rfind(kOrigin, 0) != 0;
    };
    FBrowser->OnProcessFailed = [&](TWVBrowser&, const TWVProcessFailedArgs& args) { FFailures.push_back(args.Kind); };
    FBrowser->OnNewWindowRequested = [&](TWVBrowser&, TWVNewWindowRequestedArgs& args) {
      FNewWindows.push_back(args.Uri);
      // Marks the request as dealt with, so that the runtime opens no window of its own.
      args.Handled = true;
    };
    FParent->SetBrowser(FBrowser.get());
    ASSERT_TRUE(FBrowser->CreateBrowser(FParent->Handle(), FLoader.Environment()));
    EXPECT_FALSE(FBrowser->CoreWebView2()) << "the controller arrives through the message loop";
    // Ends at the first of the two outcomes; an error is reported below with its text.
    ASSERT_TRUE(PumpThreadUntil([&] { return FCreated || !FErrors.empty(); }));
    // The test then finds FCreated false and the reason in FErrors, and does its own checks. There
    // is no view to add a filter to.
    if (FMayFail && !FCreated) return;
    ASSERT_TRUE(FCreated) << FErrors.front();
    ASSERT_TRUE(FBrowser->CoreWebView2());
    // Needs the view, and has to be in place before the first navigation: requests reach the
    // handler above through it.
    ASSERT_TRUE(FBrowser->AddWebResourceRequestedFilter(std::string(kOrigin) + "*", TWVWebResourceContext::All));
  }

  // The reverse of SetUp: the browser closes while its window still exists, then the window parent
  // goes, then the outer window. The browser's handlers use this fixture, so it may not outlive
  // this step.
  void TearDown() override {
    FBrowser.reset();
    FParent.reset();
    if (FWindow) DestroyWindow(FWindow);
    RemoveRuntimeFolder();
  }

  void Step(const std::string& line) {
    using TStep = void(__cdecl*)(const char*);
    const std::string dll = std::string(PELLOKIN_STANDIN_RUNTIME_FOLDER) + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    // Finds the DLL only if it is loaded already, so a step works after the loader has started the
    // runtime.
    HMODULE runtime = GetModuleHandleW(Platform::Utf8ToWide(dll).c_str());
    ASSERT_NE(runtime, nullptr);
    // By way of void*, because GetProcAddress returns an unrelated function type.
    auto step = reinterpret_cast<TStep>(reinterpret_cast<void*>(GetProcAddress(runtime, "PellokinStandInStep")));
    ASSERT_NE(step, nullptr);
    step(line.c_str());
  }

  void OpenEntryPage() {
    ASSERT_TRUE(FBrowser->Navigate(std::string(kOrigin) + "index.html#top"));
    // Any document line ends this wait, so it is meant for the first page of a test; later pages
    // need a check for their own address.
    ASSERT_TRUE(PumpThreadUntil([&] { return FRecord.HasPrefix("document "); })) << FRecord.Dump();
  }

  // The page timer's ticks as last recorded.
  long long TimerTicks() {
    Step("timer-count");
    // Stays -1 when no count was recorded. Each request adds a line, so the last one is the
    // newest; 17 is the length of the prefix with its blank.
    long long ticks = -1;
    for (const std::string& line : FRecord.Lines())
      if (line.rfind("page-timer-ticks ", 0) == 0) ticks = std::stoll(line.substr(17));
    return ticks;
  }
  // Ticks a second over the next `seconds`, the message loop running.
  double TimerRate(int seconds) {
    const long long before = TimerTicks();
    const auto start = std::chrono::steady_clock::now();
    // A condition that never holds makes the pump a pause of fixed length that still handles
    // messages.
    PumpThreadUntil([] { return false; }, seconds * 1000);
    // Divides by the time that really passed, since the pump can run over: 25 ticks in 5.2 s are
    // 4.8 a second, not 5.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(TimerTicks() - before) / elapsed;
  }

  // First among the fields, so the record's variable is set before the loader exists and is
  // removed after the others are gone.
  TRecord FRecord;
  TestSupport::TTempFolder FData;
  bool FMayFail = false;  // the browser may refuse to come (SetUp then stops early)
  HWND FWindow = nullptr;
  std::unique_ptr<TWVWindowParent> FParent;
  TWVLoader FLoader{nullptr};
  std::unique_ptr<TWVBrowser> FBrowser;
  bool FCreated = false;
  std::vector<std::string> FErrors, FMessages, FRequested, FNewWindows;
  std::vector<TWVProcessFailedKind> FFailures;
};

TEST_F(WebView2Browser, ControllerFillsTheWindowParentAndFollowsIt) {
  RECT area{};
  // The client area starts at 0,0, so right and bottom are its width and height.
  GetClientRect(FWindow, &area);
  EXPECT_TRUE(FRecord.Has("bounds 0 0 " + std::to_string(area.right) + " " + std::to_string(area.bottom)))
      << FRecord.Dump();
  // The window layer lays the window parent out; the controller follows its size.
  SetWindowPos(static_cast<HWND>(FParent->Handle()), nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
  // No message loop in between: the new bounds have to reach the controller while the window is
  // being sized.
  EXPECT_TRUE(FRecord.Has("bounds 0 0 500 400")) << FRecord.Dump();
  FParent->SetVisible(false);
  EXPECT_TRUE(FRecord.Has("visible 0"));
  SetWindowPos(FWindow, nullptr, 30, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  // The result is not used; the check that follows prints the record when the line did not come.
  PumpThreadUntil([&] { return FRecord.Has("parent-moved"); }, 5000);
  EXPECT_TRUE(FRecord.Has("parent-moved")) << FRecord.Dump();
}

TEST_F(WebView2Browser, EntryDocumentIsServedThroughTheFilterWithoutItsFragment) {
  OpenEntryPage();
  ASSERT_FALSE(FRequested.empty());
  // The page was opened as "index.html#top"; the fragment must not be part of the request.
  EXPECT_EQ(FRequested.front(), std::string(kOrigin) + "index.html");
  const std::string uri = std::string(kOrigin) + "index.html";
  EXPECT_TRUE(FRecord.Has("filter " + std::string(kOrigin) + "* context=0")) << FRecord.Dump();
  // The body is the address between "<p>hello " (9 bytes) and "</p>" (4 bytes), hence 13 more: for
  // this address 35 + 13 = 48.
  EXPECT_TRUE(FRecord.Has("response " + uri + " status=200 reason=OK bytes=" + std::to_string(uri.size() + 13)))
      << FRecord.Dump();
  // The two headers were given as one text with a line break between them; both have to arrive
  // separately.
  EXPECT_TRUE(FRecord.Has("header " + uri + " Content-Type: text/html"));
  EXPECT_TRUE(FRecord.Has("header " + uri + " Pragma: no-cache"));
  EXPECT_TRUE(FRecord.Has("body " + uri + " <p>hello " + uri + "</p>"));

  Step(std::string("request ") + kOrigin + "empty.js?v=1 6");
  EXPECT_TRUE(FRecord.Has("response " + std::string(kOrigin) + "empty.js?v=1 status=200 reason=OK bytes=0"));
  Step(std::string("request ") + kOrigin + "unanswered.css");
  EXPECT_TRUE(FRecord.Has("unanswered " + std::string(kOrigin) + "unanswered.css"));
  Step("request https://elsewhere.invalid/x.js");
  EXPECT_TRUE(FRecord.Has("network-request https://elsewhere.invalid/x.js")) << "outside the filter";
  // The entry page, the empty script and the unanswered style sheet. The address outside the
  // filter never reached the handler.
  EXPECT_EQ(FRequested.size(), 3u);
}

TEST_F(WebView2Browser, PageMessagesArriveAsJsonWithTheirSourceAndRepliesAsStrings) {
  OpenEntryPage();
  Step(R"(post {"type":"a","n":1})");
  Step(R"(post "plain \"text\"")");
  Step(R"(post-from https://other.invalid/ {"type":"b"})");
  // The runtime hands over the value's JSON.stringify, not the page's text.
  Step(R"(post { "type" : "c", "2": 1.50, "s": "\/\u00e9\n", "type": "d", "1": [ 1e2, -0 ] })");
  // Asserted before the messages are read by index.
  ASSERT_EQ(FMessages.size(), 4u) << FRecord.Dump();
  // Keys that are whole numbers come first, in rising order, so "1" stands before "2". The
  // repeated "type" keeps its first place but takes its last value, "d". The numbers are
  // rewritten: 1.50 as 1.5, 1e2 as 100, -0 as 0. The escapes for the slash and the é turn into the
  // characters themselves, while the line break stays escaped.
  EXPECT_EQ(FMessages[3], std::string(kOrigin) + "index.html " +
                             "{\"1\":[100,0],\"2\":1.5,\"type\":\"d\",\"s\":\"/\xC3\xA9\\n\"}");
  const std::string page = std::string(kOrigin) + "index.html";
  EXPECT_EQ(FMessages[0], page + R"( {"type":"a","n":1})");
  EXPECT_EQ(FMessages[1], page + R"( "plain \"text\"")");
  EXPECT_EQ(FMessages[2], R"(https://other.invalid/ {"type":"b"})");
  // Includes a character outside ASCII, to show that the text survives the way from UTF-8 into the
  // runtime and back.
  ASSERT_TRUE(FBrowser->PostWebMessageAsString("{\"ok\":true,\"s\":\"\xE4\xB8\xAD\"}"));
  EXPECT_TRUE(FRecord.Has("reply {\"ok\":true,\"s\":\"\xE4\xB8\xAD\"}")) << FRecord.Dump();
}

TEST_F(WebView2Browser, NavigationsOffTheOriginAndNewWindowsAreRefused) {
  OpenEntryPage();
  // The blob address has the allowed origin inside it, but does not begin with it.
  for (const char* target : {"http://127.0.0.1:9/leak?x=1", "about:blank", "blob:https://app.test.invalid/1-2",
                             "data:text/html,<b>x</b>"})
    Step(std::string("navigate ") + target);
  for (const char* target : {"http://127.0.0.1:9/leak?x=1", "about:blank", "blob:https://app.test.invalid/1-2",
                             "data:text/html,<b>x</b>"})
    EXPECT_TRUE(FRecord.Has(std::string("navigation-cancelled ") + target)) << FRecord.Dump();
  // Shows that the refusals come from the address and do not block each navigation.
  Step(std::string("navigate ") + kOrigin + "second.html");
  EXPECT_TRUE(FRecord.Has("document " + std::string(kOrigin) + "second.html status=200"));

  Step("new-window https://example.invalid/");
  EXPECT_EQ(FNewWindows, std::vector<std::string>{"https://example.invalid/"});
  EXPECT_TRUE(FRecord.Has("new-window-refused https://example.invalid/"));
}

// Runtime 111 commits about:blank although NavigationStarting was cancelled: the host
// sees the document change and goes back to its page.
TEST_F(WebView2Browser, AboutBlankCommittedDespiteTheRefusalIsReplacedByTheHostsPage) {
  const std::string entry = "document " + std::string(kOrigin) + "index.html status=200";
  OpenEntryPage();
  Step("navigate about:blank");
  EXPECT_TRUE(FRecord.Has("navigation-cancelled about:blank")) << FRecord.Dump();
  EXPECT_TRUE(FRecord.Has("document about:blank committed-despite-cancel")) << FRecord.Dump();
  // Counts how often the entry page was committed: once by OpenEntryPage, a second time when the
  // host has gone back to it.
  const auto entries = [&] {
    size_t count = 0;
    for (const std::string& line : FRecord.Lines()) count += line == entry;
    return count;
  };
  ASSERT_TRUE(PumpThreadUntil([&] { return entries() == 2; }, 10000)) << FRecord.Dump();
  // If the last line tells of a document, it has to be the entry page. If it tells of something
  // else, the comparison is of entry with itself and passes.
  EXPECT_EQ(FRecord.Lines().back().rfind("document ", 0) == 0 ? FRecord.Lines().back() : entry, entry);
  // A refused navigation that keeps the document changes nothing.
  Step("navigate https://elsewhere.invalid/");
  // Gives an unwanted third load half a second to show itself.
  PumpThreadUntil([] { return false; }, 500);
  EXPECT_EQ(entries(), 2u) << FRecord.Dump();
}

// Chromium slows the timers of a page that is not visible to once a second, and after
// five minutes (here one second, by the stand-in's knob) chained ones to once a minute.
// A page hidden in the tray keeps its pace. PELLOKIN_TIMER_SECONDS makes a long run of
// it (each phase that long, at Chromium's own five minutes).
TEST_F(WebView2Browser, PageHiddenInTheTrayKeepsItsTimers) {
  const char* given = std::getenv("PELLOKIN_TIMER_SECONDS");
  // A missing, zero or unreadable value gives the short run of 5 seconds for the hidden phase.
  const int seconds = given && std::atoi(given) > 0 ? std::atoi(given) : 5;
  OpenEntryPage();
  // A chained timer of 200 ms ticks at most 5 times a second.
  Step("timer 200");
  PumpThreadUntil([] { return false; }, 1000);
  // The measure for the hidden phase, taken on the same machine just before it; at most a minute,
  // even in a long run.
  const double shown = TimerRate(seconds < 60 ? seconds : 60);
  // The short run brings the slowest stage forward so that it falls within its few seconds. The
  // long run leaves Chromium's own delay as it is.
  if (!given) SetEnvironmentVariableW(L"PELLOKIN_STANDIN_INTENSIVE_AFTER_MS", L"1000");
  ShowWindow(FWindow, SW_HIDE);  // as the tray hides the main window
  // The count starts once the page itself knows that it is hidden; time before that would still be
  // measured at the visible pace.
  EXPECT_TRUE(PumpThreadUntil([&] { return FRecord.Has("visibility-state hidden"); })) << FRecord.Dump();
  const double hidden = TimerRate(seconds);
  SetEnvironmentVariableW(L"PELLOKIN_STANDIN_INTENSIVE_AFTER_MS", nullptr);
  std::printf("page timer (200 ms, chained), ticks a second: shown %.2f, hidden %.2f over %d s\n", shown, hidden,
              seconds);
  // Keeps the next check meaningful: with a rate near zero here, a stalled hidden page would pass
  // it.
  EXPECT_GT(shown, 3.0);
  // A short run on a loaded machine gets some slack; the long run holds the 90 %.
  EXPECT_GE(hidden, (given ? 0.9 : 0.75) * shown);
}

TEST_F(WebView2Browser, ScriptsAreSubmittedAndDocumentScriptsRunInEachNewDocument) {
  // Has to come before the page is opened, as it takes effect in documents created afterwards.
  ASSERT_TRUE(FBrowser->AddScriptToExecuteOnDocumentCreated("window.listener = 1;"));
  OpenEntryPage();
  EXPECT_TRUE(FRecord.Has("document-script-ran window.listener = 1;"));
  ASSERT_TRUE(FBrowser->ExecuteScript("(function(){ return 'x'; })()"));
  EXPECT_TRUE(FRecord.Has("execute-script (function(){ return 'x'; })()"));
  // Their completions arrive later and are let go.
  PumpThreadUntil([] { return false; }, 200);
}

TEST_F(WebView2Browser, DocumentScriptCompletionComesThroughTheLoopAfterTheCall) {
  std::vector<TWVResult> results;
  ASSERT_TRUE(FBrowser->AddScriptToExecuteOnDocumentCreated("window.early = 1;",
                                                            [&](TWVResult result) { results.push_back(result); }));
  // The message loop has not run yet, so a result here would mean the callback was called from
  // inside the call.
  EXPECT_TRUE(results.empty()) << "never inside the call";
  ASSERT_TRUE(PumpThreadUntil([&] { return !results.empty(); }, 5000));
  // Compares the whole list, so a second call of the callback would fail as well.
  EXPECT_EQ(results, std::vector<TWVResult>{WV_S_OK});
  EXPECT_TRUE(FRecord.Has("document-script-in-place 1")) << FRecord.Dump();
}

TEST_F(WebView2Browser, ProcessFailuresArriveWithTheirKind) {
  OpenEntryPage();
  Step("fail 1");
  Step("fail 3");
  Step("fail 6");
  // The end of the browser process comes last, because nothing can be asked of the browser after
  // it.
  Step("fail 0");
  EXPECT_EQ(FFailures, (std::vector<TWVProcessFailedKind>{
                           TWVProcessFailedKind::RenderProcessExited, TWVProcessFailedKind::FrameRenderProcessExited,
                           TWVProcessFailedKind::Other, TWVProcessFailedKind::BrowserProcessExited}));
  EXPECT_FALSE(FBrowser->Navigate(kOrigin)) << "calls on a dead browser fail";

  // The old browser's processes take a while to end; an environment for its folder
  // made meanwhile joins the dying browser, and its controller fails.
  EXPECT_FALSE(FLoader.BrowserProcessExited());
  {
    TWVLoader early(nullptr);
    early.SetUserDataFolder(FData.Join("Cache"));
    // The environment itself can still be made; the failure comes only with the controller, as the
    // invalid-state code.
    ASSERT_TRUE(early.StartWebView2());
    ASSERT_TRUE(PumpThreadUntil([&] { return early.Initialized(); }));
    TWVBrowser joined(nullptr);
    std::vector<TWVResult> codes;
    joined.OnInitializationError = [&](TWVBrowser&, TWVResult code, const std::string&) { codes.push_back(code); };
    ASSERT_TRUE(joined.CreateBrowser(FParent->Handle(), early.Environment()));
    ASSERT_TRUE(PumpThreadUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<TWVResult>{WV_E_INVALID_STATE});
  }
  ASSERT_TRUE(PumpThreadUntil([&] { return FLoader.BrowserProcessExited(); })) << FRecord.Dump();
  EXPECT_TRUE(FRecord.HasPrefix("browser-process-exited kind=1 ")) << FRecord.Dump();

  // Then the browser comes back from a new environment; the dead controller is closed first.
  TWVLoader fresh(nullptr);
  fresh.SetUserDataFolder(FData.Join("Cache"));
  ASSERT_TRUE(fresh.StartWebView2());
  ASSERT_TRUE(PumpThreadUntil([&] { return fresh.Initialized(); }));
  // Still true from SetUp; without this, the wait below would end before the new browser has come.
  FCreated = false;
  ASSERT_TRUE(FBrowser->CreateBrowser(FParent->Handle(), fresh.Environment()));
  // Checked right after the call: the old controller has been closed inside it, with its event
  // handlers removed before.
  EXPECT_TRUE(FRecord.Has("controller-close handlers-left=0")) << FRecord.Dump();
  ASSERT_TRUE(PumpThreadUntil([&] { return FCreated; }));
  // Added again for the new view. The handlers set on the browser object in SetUp stay and serve
  // the new view too: FCreated is set by one of them.
  ASSERT_TRUE(FBrowser->AddWebResourceRequestedFilter(std::string(kOrigin) + "*", TWVWebResourceContext::All));
  EXPECT_TRUE(FBrowser->Navigate(std::string(kOrigin) + "again.html"));
  EXPECT_TRUE(PumpThreadUntil([&] { return FRecord.Has("document " + std::string(kOrigin) + "again.html status=200"); }));
}

// A hung page is reported only once input waits for it, then again on its schedule;
// a navigation goes to the same hung process and never commits, and the browser can
// not end the page's process itself. Only a new controller (a new page process) ends it.
TEST_F(WebView2Browser, HungPageIsReportedWhileInputWaitsAndOutlivesANavigation) {
  OpenEntryPage();
  std::vector<std::chrono::steady_clock::time_point> reports;
  // Takes the place of SetUp's handler, to note the time of each report instead of its kind.
  FBrowser->OnProcessFailed = [&](TWVBrowser&, const TWVProcessFailedArgs& args) {
    EXPECT_EQ(args.Kind, TWVProcessFailedKind::RenderProcessUnresponsive);
    reports.push_back(std::chrono::steady_clock::now());
  };
  Step("hang 400");
  // Three times the 400 ms between reports, so reports that did not depend on input would have
  // come by now.
  PumpThreadUntil([] { return false; }, 1200);
  EXPECT_EQ(reports.size(), 0u) << "no input waits, so nobody notices";
  Step("input");
  EXPECT_EQ(reports.size(), 0u) << "events arrive through the message loop";
  ASSERT_TRUE(PumpThreadUntil([&] { return reports.size() >= 2; }));
  EXPECT_TRUE(FBrowser->Navigate(std::string(kOrigin) + "index.html"));
  // Two reports more after the navigation: it was accepted, but did not end the hang.
  ASSERT_TRUE(PumpThreadUntil([&] { return reports.size() >= 4; }));
  EXPECT_TRUE(FRecord.Has("document-not-committed " + std::string(kOrigin) + "index.html")) << FRecord.Dump();
  // 50 ms less than the schedule, as the times are taken when the message loop delivers the event
  // and not when it arose.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i] - reports[i - 1], std::chrono::milliseconds(350));
  EXPECT_TRUE(FRecord.Has("hang every=400")) << FRecord.Dump();
  EXPECT_FALSE(FBrowser->TerminatePageProcess());

  // A new browser: a new page process that answers.
  FBrowser.reset();
  // The count is taken after the browser is gone; three periods without a new report show that
  // nothing is left to send one.
  const size_t before = reports.size();
  PumpThreadUntil([] { return false; }, 1200);
  EXPECT_EQ(reports.size(), before) << "the hung process went with its controller";
}

TEST_F(WebView2Browser, EventsAreRemovedBeforeTheControllerCloses) {
  OpenEntryPage();
  // Destroying the browser object is what closes the controller. A handler still registered then
  // would be counted in the record.
  FBrowser.reset();
  EXPECT_TRUE(FRecord.Has("controller-close handlers-left=0")) << FRecord.Dump();
}

// With neither a window nor an environment, creation returns false, and a call on the browser
// without a view then fails in the same way. No runtime is started for this test.
TEST(WebView2BrowserCreation, RefusesAnEnvironmentItDidNotMake) {
  TWVBrowser browser(nullptr);
  EXPECT_FALSE(browser.CreateBrowser(nullptr, nullptr));
  EXPECT_FALSE(browser.CoreWebView2());
  EXPECT_FALSE(browser.Navigate(kOrigin));
}

// A shipped build's browser (this executable), or a developer build's (the same tests
// built with PELLOKIN_DEVTOOLS, run as pellokin_webview2_devtools_tests).
class WebView2Lockdown : public WebView2Browser {
 protected:
  void SetUp() override {
    // Set before the base's SetUp, because the browser already traces while it is being created.
    FOldSink = Platform::SetDebugOutputSink([this](const std::string& line) { FTrace.push_back(line); });
    WebView2Browser::SetUp();
  }
  void TearDown() override {
    WebView2Browser::TearDown();
    // After the base's TearDown, so that lines traced while the browser closes still find FTrace.
    // The sink holds a pointer to this fixture and has to be gone before it is.
    Platform::SetDebugOutputSink(FOldSink);
    SetEnvironmentVariableW(L"PELLOKIN_STANDIN_SETTINGS_LEVEL", nullptr);
  }
  bool Traced(const std::string& line) const {
    for (const std::string& seen : FTrace)
      if (seen == line) return true;
    return false;
  }
  std::string TraceDump() const {
    std::string all;
    for (const std::string& line : FTrace) all += "  " + line + "\n";
    return all;
  }

  // Decides which of the two sets of expectations holds; the tests themselves are the same in both
  // builds.
  const bool FTools = Platform::DeveloperToolsBuilt();
  std::vector<std::string> FTrace;
  Platform::TDebugSink FOldSink;
};

struct TExpectedSetting {
  const char* Name;
  int Shipped;    // the value in a build without developer tools
  int Developer;  // and in one with them
};

const TExpectedSetting kSettings[] = {
    {"AreDevToolsEnabled", 0, 1},
    {"AreDefaultContextMenusEnabled", 0, 1},
    {"IsStatusBarEnabled", 0, 0},
    {"IsZoomControlEnabled", 0, 0},
    {"AreHostObjectsAllowed", 0, 0},
    {"IsScriptEnabled", 1, 1},
    {"IsWebMessageEnabled", 1, 1},
    {"AreDefaultScriptDialogsEnabled", 1, 1},
    {"AreBrowserAcceleratorKeysEnabled", 0, 1},
    {"IsPasswordAutosaveEnabled", 0, 0},
    {"IsGeneralAutofillEnabled", 0, 0},
    {"IsPinchZoomEnabled", 0, 0},
    {"IsSwipeNavigationEnabled", 0, 0},
    {"IsBuiltInErrorPageEnabled", 0, 0},
    {"IsReputationCheckingRequired", 0, 0},
    {"AllowExternalDrop", 0, 0},
};

TEST_F(WebView2Lockdown, EverySettingIsWrittenBeforeTheFirstNavigate) {
  OpenEntryPage();
  for (const TExpectedSetting& setting : kSettings) {
    SCOPED_TRACE(setting.Name);
    const int value = FTools ? setting.Developer : setting.Shipped;
    // The end of the line tells when the setting was written. A value that is right but came after
    // the first navigation does not match.
    EXPECT_TRUE(FRecord.Has(std::string("setting ") + setting.Name + " " + std::to_string(value) + " before-navigate"))
        << FRecord.Dump();
  }
  // Covers settings that are not in the table too: no line of the record may carry this mark.
  EXPECT_EQ(FRecord.Dump().find("after-navigate"), std::string::npos) << FRecord.Dump();
}

TEST_F(WebView2Lockdown, BrowserKeysAndMenuOpenToolsOnlyInADeveloperBuild) {
  OpenEntryPage();
  // The keys and the menu are all tried first; the checks below search the whole record, whatever
  // the order.
  for (const char* key : {"F12", "Ctrl+Shift+I", "F5", "Ctrl+R"}) Step(std::string("key ") + key);
  Step("context-menu");
  for (const char* key : {"F12", "Ctrl+Shift+I"})
    EXPECT_TRUE(FRecord.Has((FTools ? "devtools-opened " : "key-ignored ") + std::string(key))) << FRecord.Dump();
  for (const char* key : {"F5", "Ctrl+R"})
    EXPECT_TRUE(FRecord.Has((FTools ? "key-reload " : "key-ignored ") + std::string(key))) << FRecord.Dump();
  EXPECT_TRUE(FRecord.Has(FTools ? "context-menu-opened" : "context-menu-suppressed"));
  if (!FTools) {
    // A key that was ignored must not have reloaded the page by another way.
    EXPECT_FALSE(FRecord.HasPrefix("reload")) << FRecord.Dump();
  }
}

TEST_F(WebView2Lockdown, DownloadsPermissionsAndForeignFramesAreRefusedWithATraceLine) {
  OpenEntryPage();
  const std::string bundleFile = std::string(kOrigin) + "img/logo.svg";
  // All three belong to the program's own origin, one as a blob: a download is refused wherever it
  // comes from.
  for (const std::string& uri : {bundleFile, std::string("blob:") + kOrigin + "5e1f", std::string(kOrigin) + "app.bin"}) {
    Step("download " + uri);
    EXPECT_TRUE(FRecord.Has("download-cancelled " + uri)) << FRecord.Dump();
    EXPECT_TRUE(Traced("[WEBVIEW] 已取消下载：" + uri)) << TraceDump();
  }
  // A cancelled line alone would not show that no file was written as well.
  EXPECT_FALSE(FRecord.HasPrefix("download-saved")) << FRecord.Dump();

  // The runtime's number for each kind of permission and the word for it that the trace line has
  // to carry. A kind added to the backend needs its pair here.
  const std::pair<int, const char*> kinds[] = {
      {0, "unknown"},        {1, "microphone"},     {2, "camera"},        {3, "location"},
      {4, "notifications"},  {5, "sensors"},        {6, "clipboard-read"}, {7, "automatic-downloads"},
      {8, "file-read-write"}, {9, "autoplay"},      {10, "local-fonts"},  {11, "midi-sysex"},
      {12, "window-management"}};
  for (const auto& [kind, name] : kinds) {
    SCOPED_TRACE(name);
    Step("permission " + std::to_string(kind));
    EXPECT_TRUE(FRecord.Has("permission-denied " + std::to_string(kind))) << FRecord.Dump();
    EXPECT_TRUE(Traced(std::string("[WEBVIEW] 已拒绝权限请求：") + name + " " + kOrigin + "index.html")) << TraceDump();
  }
  EXPECT_FALSE(FRecord.HasPrefix("permission-prompt")) << FRecord.Dump();

  Step("frame-navigate https://evil.invalid/frame.html");
  EXPECT_TRUE(FRecord.Has("frame-navigation-cancelled https://evil.invalid/frame.html")) << FRecord.Dump();
  // The same step with an address of the origin is let through, so frames as such are not blocked.
  Step(std::string("frame-navigate ") + kOrigin + "frame.html");
  EXPECT_TRUE(FRecord.Has("frame-navigation-allowed " + std::string(kOrigin) + "frame.html")) << FRecord.Dump();
}

// A runtime that lacks an interface of the lockdown, or refuses the download handler: a
// shipped build shows no browser (the initialisation error, the controller closed); a
// developer build traces what is missing and goes on.
struct TOldRuntime {
  const char* Name;
  const wchar_t* Knob;
  const wchar_t* Level;
  const char* Traced;
  uint32_t Error = 0x80004002u;  // E_NOINTERFACE
};

const TOldRuntime kOldRuntimes[] = {
    {"no Settings3 to 8", L"PELLOKIN_STANDIN_SETTINGS_LEVEL", L"2",
     "[WEBVIEW] 运行时没有 ICoreWebView2Settings3，未设置：AreBrowserAcceleratorKeysEnabled"},
    {"no Settings8", L"PELLOKIN_STANDIN_SETTINGS_LEVEL", L"7",
     "[WEBVIEW] 运行时没有 ICoreWebView2Settings8，未设置：IsReputationCheckingRequired"},
    {"no Controller4", L"PELLOKIN_STANDIN_CONTROLLER_LEVEL", L"3",
     "[WEBVIEW] 运行时没有 ICoreWebView2Controller4，未设置：AllowExternalDrop"},
    {"no ICoreWebView2_4", L"PELLOKIN_STANDIN_WEBVIEW_LEVEL", L"3", "[WEBVIEW] 运行时没有 ICoreWebView2_4，无法拦截下载。"},
    {"DownloadStarting refused", L"PELLOKIN_STANDIN_DOWNLOAD_EVENT_FAILS", L"1",
     "[WEBVIEW] 下载拦截注册失败，无法拦截下载。", 0x8000FFFFu},  // E_UNEXPECTED
};

// Found by GoogleTest through the type's namespace; it shows the name in messages instead of the
// bytes of the struct.
void PrintTo(const TOldRuntime& runtime, std::ostream* out) { *out << runtime.Name; }

class WebView2LockdownOnAnOldRuntime : public WebView2Lockdown, public ::testing::WithParamInterface<TOldRuntime> {
 protected:
  void SetUp() override {
    // Both have to be set before the base's SetUp, which creates the browser and there meets the
    // missing interface. FMayFail keeps SetUp from failing the test when no browser comes.
    SetEnvironmentVariableW(GetParam().Knob, GetParam().Level);
    FMayFail = true;
    WebView2Lockdown::SetUp();
  }
  void TearDown() override {
    WebView2Lockdown::TearDown();
    SetEnvironmentVariableW(GetParam().Knob, nullptr);
  }
};

TEST_P(WebView2LockdownOnAnOldRuntime, ShippedBuildShowsNoBrowserWhoseLockdownIsIncomplete) {
  // Expected in both builds; they differ in what follows from it.
  EXPECT_TRUE(Traced(GetParam().Traced)) << TraceDump();
  if (FTools) {
    ASSERT_TRUE(FCreated) << (FErrors.empty() ? "" : FErrors.front());
    // The browser came in spite of the gap, so it has to load a page, with its other settings
    // written first.
    OpenEntryPage();
    EXPECT_TRUE(FRecord.Has("setting AreDevToolsEnabled 1 before-navigate")) << FRecord.Dump();
    return;
  }
  EXPECT_FALSE(FCreated);
  EXPECT_FALSE(FBrowser->CoreWebView2());
  ASSERT_EQ(FErrors.size(), 1u);
  // The code is printed as a signed number, hence the cast: 0x80004002 reads -2147467262. The
  // blank after it keeps a longer number from matching.
  EXPECT_EQ(FErrors.front().rfind(std::to_string(static_cast<int32_t>(GetParam().Error)) + " ", 0), 0u) << FErrors.front();
  EXPECT_TRUE(FRecord.HasPrefix("controller-close")) << FRecord.Dump();
  // The controller was closed before any page was asked for.
  EXPECT_FALSE(FRecord.HasPrefix("navigate ")) << FRecord.Dump();
}

// Test names may hold only letters, digits and underscores, so "no Settings3 to 8" becomes
// "no_Settings3_to_8". The names have to stay different after this change. The cast is needed
// because isalnum is not defined for negative characters.
INSTANTIATE_TEST_SUITE_P(Interfaces, WebView2LockdownOnAnOldRuntime, ::testing::ValuesIn(kOldRuntimes),
                         [](const ::testing::TestParamInfo<TOldRuntime>& runtime) {
                           std::string name;
                           for (const char* c = runtime.param.Name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
