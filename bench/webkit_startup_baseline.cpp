// The start-up floor for the program: the smallest WebKitGTK program that shows the
// same front end from a custom scheme. It reads the front-end folder into memory,
// serves it, and prints "first-message <ms>" (milliseconds since its own start) when
// the page posts its first message, then quits. With "sandbox" its page's process runs
// in WebKit's sandbox, as the program's does; without, it runs bare (the difference is
// the sandbox's own cost). bench/startup_compare.py runs it beside the program.
//
//   webkit_startup_baseline <front-end folder> <data folder> [sandbox]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

const auto kStart = std::chrono::steady_clock::now();
std::map<std::string, std::string> gFiles;

const char* TypeOf(const std::string& path) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html"}, {".js", "application/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ttf", "font/ttf"}};
  for (const auto& [ext, type] : types)
    if (path.size() >= std::strlen(ext) && path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return type;
  return "application/octet-stream";
}

void Serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  auto found = gFiles.find(path);
  if (found == gFiles.end()) found = gFiles.find("index.html");
  GBytes* bytes = g_bytes_new(found->second.data(), found->second.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(found->second.size()), TypeOf(found->first));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kStart);
  std::printf("first-message %lld\n", static_cast<long long>(ms.count()));
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc > 3 && std::strcmp(argv[3], "sandbox") != 0)) {
    std::fprintf(stderr, "usage: %s <front-end folder> <data folder> [sandbox]\n", argv[0]);
    return 2;
  }
  const bool sandbox = argc > 3;
  gtk_init(&argc, &argv);
  const std::filesystem::path root = argv[1];
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    gFiles[std::filesystem::relative(entry.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }

  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", argv[2], "base-cache-directory", argv[2], nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // Before the first web process starts, as the program does.
  webkit_web_context_set_sandbox_enabled(context, sandbox ? TRUE : FALSE);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench-app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-app");
  webkit_web_context_register_uri_scheme(context, "bench-app", Serve, nullptr, nullptr);

  // Just enough of the page's message API for its first message to arrive.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* shim = webkit_user_script_new(
      "window.chrome = {webview: {postMessage: v => window.webkit.messageHandlers.bench.postMessage(JSON.stringify(v)),"
      " addEventListener() {}, removeEventListener() {}}};",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shim);
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(OnMessage), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "bench");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench-app://app.bench.invalid/");
  gtk_main();
  return 0;
}
