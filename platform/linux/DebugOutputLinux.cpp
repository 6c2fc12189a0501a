#include <unistd.h>

#include <string>
#include <string_view>

namespace Platform {

void WriteDebugChannel(std::string_view utf8Line) {
  // One write call per line, so that lines of different threads never interleave.
  std::string line(utf8Line);
  line.push_back('\n');
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace Platform
