// Peak memory of one large image_save on its way through the host: from the text the
// web engine hands over to the written file. The text arrives as the page posts it, a
// JSON string literal (the request's JSON text with its quotes escaped), of SIZE_MB
// megabytes. The figure is the peak resident memory above what the process held with
// the engine's text in place, as a multiple of that text's size:
//   message_peak_memory current SIZE_MB    the host's own steps (UMainFormWebView.cpp):
//                                          a text over 64 MiB dropped unread, else one
//                                          copy out of the engine, unwrapped and parsed
//                                          in place, the picture decoded over its text
//   message_peak_memory previous SIZE_MB   the copies the host made before: the peer's
//                                          copy, the copy read from it, two for the
//                                          unwrapping, and the parser's
// Run each in a process of its own (the peak of a process only grows).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/UWebMessageText.h"
#include "bridge/UWebViewBridge.h"
#include "platform/DebugOutput.h"
#include "platform/KnownFolders.h"

namespace {

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The request as the page posts it in a string: a JSON string literal.
std::string EngineText(size_t bytes) {
  const std::string head = R"("{\"type\":\"image_save\",\"requestId\":\"m\",\"fileName\":\"m.png\",\"imageData\":\"data:image/png;base64,)";
  const std::string tail = R"(\"}")";
  std::string text = head;
  text.reserve(bytes);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; text.size() + tail.size() < bytes; ++i) text.push_back(kAlphabet[(i * 7 + i / 64) % 64]);
  text += tail;
  return text;
}

// The previous steps, copy for copy.
std::string ReplaceAllOnce(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t found; (found = text.find(from, start)) != std::string_view::npos; start = found + from.size()) {
    out.append(text, start, found - start);
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

bool Previous(const std::string& engine, std::string& reply) {
  const std::string peer(engine);  // the peer's copy out of the engine
  std::string json = peer;         // read from the peer's arguments
  std::string message = json;
  if (json.size() >= 2 && json.front() == '"' && json.back() == '"') {
    const std::string inner = ReplaceAllOnce(std::string_view(json).substr(1, json.size() - 2), "\\\"", "\"");
    message = ReplaceAllOnce(inner, "\\\\", "\\");
  }
  return HandleBridgeMessage(message, reply);  // parsed into a document of copies
}

bool Current(const std::string& engine, std::string& reply) {
  if (engine.size() > kMaxWebMessageBytes) return false;  // WebMessageMinimumSize: dropped unread
  std::string json(engine);  // GetWebMessageAsJson: the one copy out of the engine
  UnwrapWebMessageJsonInPlace(json);
  return HandleBridgeMessage(std::move(json), reply);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s current|previous SIZE_MB\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const size_t bytes = static_cast<size_t>(std::atof(argv[2]) * 1e6);
  char pattern[] = "/tmp/pellokin-peak-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, folder + "/Pictures");
  Platform::SetDebugOutputSink([](const std::string&) {});

  const std::string engine = EngineText(bytes);
  const long before = PeakKb();
  std::string reply;
  const bool handled = mode == "previous" ? Previous(engine, reply) : Current(engine, reply);
  const long after = PeakKb();
  std::filesystem::remove_all(folder);

  const double textMb = static_cast<double>(engine.size()) / 1e6;
  const double extraMb = static_cast<double>(after - before) * 1024 / 1e6;
  std::printf("%s: text %.1f MB, handled %s, reply %.60s, peak above the text %.1f MB = %.2f x the text\n",
              mode.c_str(), textMb, handled ? "yes" : "no (dropped)", reply.c_str(), extraMb, extraMb / textMb);
  return 0;
}
