// Posts a message to a top-level window of the form class from another process, as
// Windows itself would send it:
//   pellokin_post_message <message> <wParam>     (numbers, decimal or 0x hexadecimal)
// Exit status 0 once posted, 1 when no such window exists, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: pellokin_post_message <message> <wParam>\n", stderr);
    return 2;
  }
  const auto message = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  const auto wParam = static_cast<WPARAM>(std::strtoull(argv[2], nullptr, 0));
  HWND window = FindWindowW(L"PellokinForm", nullptr);
  if (window == nullptr) {
    std::fputs("no window of the class PellokinForm\n", stderr);
    return 1;
  }
  return PostMessageW(window, message, wParam, 0) ? 0 : 1;
}
