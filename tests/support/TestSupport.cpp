/*
 * Gives tests a throwaway folder, a recorder of debug output and small file and JSON helpers.
 * Paths travel as UTF-8 strings and become filesystem paths for the file calls. TTempFolder and
 * TDebugCapture undo their effect on destruction, so their lifetime bounds the folder and the
 * recording.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bridge/UJsonWriter.h"

namespace fs = std::filesystem;

namespace TestSupport {

namespace {
std::string ToUtf8(const fs::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}
// Going through char8_t makes the path read the bytes as UTF-8, where plain char would follow the
// code page on Windows.
fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }
}  // namespace

TTempFolder::TTempFolder() {
  std::random_device random;
  const fs::path path = fs::temp_directory_path() / ("pellokin-test-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(path);
  FPath = ToUtf8(path);
}

TTempFolder::~TTempFolder() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(FromUtf8(FPath), ignored);
}

std::string TTempFolder::Join(const std::string& name) const { return ToUtf8(FromUtf8(FPath) / FromUtf8(name)); }

// The sink captures this, so the object must stay in place while installed, and nested captures
// must end in reverse order.
TDebugCapture::TDebugCapture()
    : FPrevious(Platform::SetDebugOutputSink([this](const std::string& line) { FLines.push_back(line); })) {}

TDebugCapture::~TDebugCapture() { Platform::SetDebugOutputSink(FPrevious); }

// Matches a whole line, not a part of one.
bool TDebugCapture::Contains(const std::string& line) const {
  return std::find(FLines.begin(), FLines.end(), line) != FLines.end();
}

// Folders are not listed, so an empty one leaves no trace; a missing root gives an empty list.
std::vector<std::string> ListTree(const std::string& folder) {
  std::vector<std::string> files;
  const fs::path root = FromUtf8(folder);
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) {
      const auto rel = fs::relative(entry.path(), root).generic_u8string();
      files.emplace_back(rel.begin(), rel.end());
    }
  }
  // Directory iteration has no fixed order, so sorting makes results comparable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string JsonEscaped(const std::string& text) {
  TJsonWriter writer;
  writer.String(text);
  const std::string& literal = writer.Text();
  // Drops the quotes around the literal.
  return literal.substr(1, literal.size() - 2);
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps line endings as stored. A missing file reads as empty text.
  std::ifstream in(FromUtf8(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(FromUtf8(path), std::ios::binary);
  out << text;
}

}  // namespace TestSupport
