/*
 * Opens the main form over temporary data folders and lets a test drive the page inside it. The
 * constructor redirects the folders and shows the form; tests then run script through Evaluate,
 * which turns the event loop until the answer comes, or search the captured trace lines. The
 * destructor takes the form down before it lifts the redirection.
 */
#pragma once
// The program's main window with the real GTK and WebKitGTK backends, on the test's
// display, and ways to look into its page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/UMainForm.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/ui/Forms.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiPump.h"

namespace E2E {

using TestSupport::PumpFor;
using TestSupport::PumpUntil;

// Depth-first search that returns the first web view at or below the widget, or nullptr when there
// is none.
inline WebKitWebView* FindWebView(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item != nullptr && found == nullptr; item = item->next)
    found = FindWebView(GTK_WIDGET(item->data));
  // Frees the list alone; the widgets still belong to their container.
  g_list_free(children);
  return found;
}

// A window of the program with its data in temporary folders.
class TProgramWindow {
 public:
  TProgramWindow() {
    // Both overrides are in place before the form exists, so whatever it looks up while being
    // built already leads to the temporary folders.
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, FData.Join("local"));
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, FData.Join("Pictures"));
    FForm = std::make_unique<TMainForm>(nullptr);
    FForm->Show();
  }
  ~TProgramWindow() {
    // The form goes first, and the pump after it lets events still queued run while the overrides
    // and the capture are in force.
    FForm.reset();
    PumpFor(100);
    // The test page's alarm photos land beside the executable; they go with the test.
    const std::string photos = Platform::JoinPath(Platform::GetExecutableFolder(), "alarm_photos");
    // Only names that start with "E2E_" are deleted, so other photos in that folder survive.
    if (Platform::DirectoryExists(photos))
      for (const auto& entry : Platform::ListFiles(photos))
        if (entry.Name.rfind("E2E_", 0) == 0) Platform::DeleteFileAt(Platform::JoinPath(photos, entry.Name));
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::LocalAppData, std::nullopt);
    Platform::SetKnownFolderOverride(Platform::TKnownFolder::Pictures, std::nullopt);
  }

  // Searches the widget tree on each call instead of keeping a pointer; the result is nullptr
  // while the form holds no web view.
  WebKitWebView* View() const { return FindWebView(static_cast<GtkWidget*>(FForm->Handle())); }
  TMainForm& Form() const { return *FForm; }
  const TestSupport::TDebugCapture& Capture() const { return FCapture; }
  bool Traced(const std::string& text) const {
    for (const std::string& line : FCapture.Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Counts lines, so a line that holds the text twice counts once.
  size_t CountTraced(const std::string& text) const {
    size_t count = 0;
    for (const std::string& line : FCapture.Lines())
      if (line.find(text) != std::string::npos) ++count;
    return count;
  }
  std::string Pictures() const { return FData.Join("Pictures"); }

  // Runs an expression in the page and gives back its value as text ("" on failure).
  std::string Evaluate(const std::string& expression) {
    struct TResult {
      bool Done = false;
      std::string Text;
    } result;
    webkit_web_view_evaluate_javascript(
        View(), expression.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* async, gpointer data) {
          auto* out = static_cast<TResult*>(data);
          // On a script error finish returns null and Text stays empty. Otherwise the value and
          // its text belong to this callback, which releases both.
          if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, nullptr)) {
            gchar* text = jsc_value_to_string(value);
            out->Text = text ? text : "";
            g_free(text);
            g_object_unref(value);
          }
          // Set on failure too, so a script error ends the wait at once.
          out->Done = true;
        },
        &result);
    // The callback is delivered by the main loop, so the loop has to turn here; a plain blocking
    // wait would never see it.
    PumpUntil([&] { return result.Done; }, 10000);
    return result.Text;
  }

 private:
  TestSupport::TTempFolder FData;
  // Members are built in this order before the constructor body creates the form, so trace lines
  // from the form's start-up are captured as well.
  TestSupport::TDebugCapture FCapture;
  std::unique_ptr<TMainForm> FForm;
};

}  // namespace E2E
