#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/DebuggerCheck.h"

namespace Platform {

bool IsDebuggerAttached() {
  // Read with plain system calls: nothing here should be easy to hook from outside.
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  std::string text;
  char buffer[1024];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return true;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  const std::optional<long> tracer = ParseTracerPid(text);
  return !tracer || *tracer != 0;
}

}  // namespace Platform
