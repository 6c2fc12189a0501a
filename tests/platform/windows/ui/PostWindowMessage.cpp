// Posts a message to a top-level window of the form class (or of the class given) from
// another process, as Windows itself or the shell would send it:
//   pellokin_post_message <message> <wParam> [<lParam> [<window class>]]
// (numbers decimal or 0x hexadecimal)
// Exit status 0 once posted, 1 when no such window exists, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fputs("usage: pellokin_post_message <message> <wParam> [<lParam> [<window class>]]\n", stderr);
    return 2;
  }
  const auto message = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  const auto wParam = static_cast<WPARAM>(std::strtoull(argv[2], nullptr, 0));
  const auto lParam = static_cast<LPARAM>(argc > 3 ? std::strtoll(argv[3], nullptr, 0) : 0);
  const char* className = argc > 4 ? argv[4] : "PellokinForm";
  HWND window = FindWindowA(className, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "no window of the class %s\n", className);
    return 1;
  }
  return PostMessageW(window, message, wParam, lParam) ? 0 : 1;
}
