#pragma once
// Helpers shared by the core's tests.

#include <string>
#include <vector>

#include "platform/DebugOutput.h"

namespace TestSupport {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }
  std::string Join(const std::string& name) const;

 private:
  std::string FPath;
};

// Collects the debugger output lines written while it lives.
class TDebugCapture {
 public:
  TDebugCapture();
  ~TDebugCapture();
  TDebugCapture(const TDebugCapture&) = delete;
  TDebugCapture& operator=(const TDebugCapture&) = delete;
  const std::vector<std::string>& Lines() const { return FLines; }
  bool Contains(const std::string& line) const;

 private:
  std::vector<std::string> FLines;
  Platform::TDebugSink FPrevious;
};

// Every file below a folder, as paths relative to it with '/' between parts, sorted.
std::vector<std::string> ListTree(const std::string& folder);

// A text as the inside of a JSON string literal, escaped as the bridge's replies are.
std::string JsonEscaped(const std::string& text);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace TestSupport
