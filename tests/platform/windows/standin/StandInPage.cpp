// The scripted page: one step per line of the file PELLOKIN_STANDIN_SCRIPT, played
// through the message loop once the first document has loaded, against the newest
// live web view. Steps:
//   request <url> [context]     the page asks for a resource (context: a number)
//   post <json>                 the page posts a value (its JSON text)
//   post-from <url> <json>      a document of another URL posts
//   navigate <url>              the page navigates its top-level document
//   new-window <url>            the page asks for a new window
//   fail <kind>                 a browser process fails (the runtime's kind number)
//   download <url>              the page starts a download
//   permission <kind> [url]     the page asks for a permission (the runtime's kind number)
//   frame-navigate <url>        a frame of the page navigates
//   key <name>                  a key reaches the browser: F12, Ctrl+Shift+I, F5, Ctrl+R, ...
//   context-menu                a right-click in the page
//   hang [every-ms]             the page's process stops answering until it is replaced;
//                               input that waits is reported every <every-ms> (15000)
//   input                       the user presses a key or clicks in the page
//   timer <every-ms>            the page starts a chained timer (setTimeout again from
//                               each run), run at the pace Chromium gives the page
//   timer-count                 records the timer's ticks so far
//   sleep <ms>                  waits
//   wait-document               waits until a document has loaded since the step before
//   wait-replies <n>            waits until the host has posted n replies in all
//   record <text>               writes a marker into the record
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/windows/standin/StandInHang.h"
#include "tests/platform/windows/standin/StandInWebView.h"

namespace StandIn {

namespace {

struct TStep {
  std::string Verb;
  std::string Rest;
};

class TPlayer {
 public:
  void DocumentLoaded(TWebView* webView) {
    FCurrent = webView;
    ++FDocuments;
    if (!FStarted) {
      FStarted = true;
      Load();
      Post([this] { Run(); });
    } else if (FWaitingForDocument && FDocuments > FDocumentsAtWait) {
      FWaitingForDocument = false;
      Post([this] { Run(); });
    }
  }
  void Reply() {
    ++FReplies;
    if (FWaitingForReplies > 0 && FReplies >= FWaitingForReplies) {
      FWaitingForReplies = 0;
      Post([this] { Run(); });
    }
  }
  void Gone(TWebView* webView) {
    if (FCurrent == webView) FCurrent = nullptr;
  }
  // A step played at once, outside the script (tests drive the page this way).
  void PlayNow(const std::string& line) {
    const size_t space = line.find(' ');
    FSteps.push_back({line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
    FNext = FSteps.size();
    PlayOne(FSteps.back());
  }

 private:
  void Load() {
    char path[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableA("PELLOKIN_STANDIN_SCRIPT", path, sizeof path);
    if (length == 0 || length >= sizeof path) return;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const size_t space = line.find(' ');
      FSteps.push_back({line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
    }
    Record("script-loaded steps=" + std::to_string(FSteps.size()));
  }

  // Plays steps until one waits.
  void Run() {
    while (FNext < FSteps.size()) {
      const TStep step = FSteps[FNext++];
      if (!Play(step)) return;
    }
    if (!FDone) {
      FDone = true;
      Record("script-done");
    }
  }

  // False when the step waits; the player goes on later.
  bool Play(const TStep& step) {
    if (step.Verb == "sleep") {
      Post([this] { Run(); }, static_cast<UINT>(std::stoul(step.Rest)));
      return false;
    }
    if (step.Verb == "wait-document") {
      // A document that the step before brought about counts, even if it came first.
      if (FDocuments > FDocumentsBeforeStep) return true;
      FWaitingForDocument = true;
      FDocumentsAtWait = FDocumentsBeforeStep;
      return false;
    }
    if (step.Verb == "wait-replies") {
      const int wanted = std::stoi(step.Rest);
      if (FReplies >= wanted) return true;
      FWaitingForReplies = wanted;
      return false;
    }
    if (step.Verb == "record") {
      Record("marker " + step.Rest);
      return true;
    }
    FDocumentsBeforeStep = FDocuments;
    PlayOne(step);
    // Each step is its own turn of the message loop, as page events are.
    Post([this] { Run(); });
    return false;
  }

  void PlayOne(const TStep& step) {
    if (FCurrent == nullptr || !FCurrent->Alive()) {
      Record("no-page " + step.Verb);
      return;
    }
    ComPtr<TWebView> page(FCurrent);
    if (step.Verb == "request") {
      const size_t space = step.Rest.find(' ');
      const auto context = static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(
          space == std::string::npos ? COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER : std::stoi(step.Rest.substr(space + 1)));
      page->PageRequest(Wide(step.Rest.substr(0, space)), context);
    } else if (step.Verb == "post") {
      page->PagePost(Wide(step.Rest), L"");
    } else if (step.Verb == "post-from") {
      const size_t space = step.Rest.find(' ');
      page->PagePost(Wide(step.Rest.substr(space + 1)), Wide(step.Rest.substr(0, space)));
    } else if (step.Verb == "navigate") {
      page->PageNavigate(Wide(step.Rest), true);
    } else if (step.Verb == "new-window") {
      page->PageNewWindow(Wide(step.Rest));
    } else if (step.Verb == "fail") {
      page->Fail(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(std::stoi(step.Rest)));
    } else if (step.Verb == "download") {
      page->PageDownload(Wide(step.Rest));
    } else if (step.Verb == "permission") {
      const size_t space = step.Rest.find(' ');
      page->PagePermission(static_cast<COREWEBVIEW2_PERMISSION_KIND>(std::stoi(step.Rest.substr(0, space))),
                           space == std::string::npos ? std::wstring() : Wide(step.Rest.substr(space + 1)));
    } else if (step.Verb == "frame-navigate") {
      page->PageFrameNavigate(Wide(step.Rest));
    } else if (step.Verb == "key") {
      page->PageKey(step.Rest);
    } else if (step.Verb == "context-menu") {
      page->PageContextMenu();
    } else if (step.Verb == "hang") {
      StartHang(page.Get(), step.Rest.empty() ? kHangReportMs : static_cast<UINT>(std::stoul(step.Rest)));
    } else if (step.Verb == "input") {
      InputToPage(page.Get());
    } else if (step.Verb == "timer") {
      page->PageTimer(static_cast<UINT>(std::stoul(step.Rest)));
    } else if (step.Verb == "timer-count") {
      page->RecordTimerTicks();
    } else {
      Record("unknown-step " + step.Verb);
    }
  }

  std::vector<TStep> FSteps;
  size_t FNext = 0;
  bool FStarted = false;
  bool FDone = false;
  TWebView* FCurrent = nullptr;
  int FDocuments = 0;
  int FReplies = 0;
  bool FWaitingForDocument = false;
  int FDocumentsAtWait = 0;
  int FDocumentsBeforeStep = 0;
  int FWaitingForReplies = 0;
};

TPlayer& Player() {
  static TPlayer player;
  return player;
}

}  // namespace

void OnDocumentLoaded(TWebView* webView) { Player().DocumentLoaded(webView); }
void OnWebViewGone(TWebView* webView) { Player().Gone(webView); }
void OnReply(TWebView*) { Player().Reply(); }
void PlayStep(const std::string& line) { Player().PlayNow(line); }

}  // namespace StandIn
