// A library that says on standard error, as it is loaded, which file it is and which
// process took it in: loaded through GTK_MODULES, WEBKIT_INJECTED_BUNDLE_PATH or
// LD_PRELOAD, its line shows that the variable had an effect. Standard error is the
// program's own in the web processes too, even inside their sandbox.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

__attribute__((constructor)) void Announce() {
  char process[64] = "?";
  if (const int comm = ::open("/proc/self/comm", O_RDONLY); comm >= 0) {
    const ssize_t got = ::read(comm, process, sizeof process - 1);
    if (got > 0) process[got - (process[got - 1] == '\n' ? 1 : 0)] = '\0';
    ::close(comm);
  }
  Dl_info self{};
  const char* file = ::dladdr(reinterpret_cast<void*>(&Announce), &self) && self.dli_fname ? self.dli_fname : "?";
  const char* name = std::strrchr(file, '/');
  std::fprintf(stderr, "PELLOKIN-LOADED %s INTO %s\n", name ? name + 1 : file, process);
}

}  // namespace

// GTK calls this when it loads a module.
extern "C" __attribute__((visibility("default"))) void gtk_module_init(int*, char***) {}
