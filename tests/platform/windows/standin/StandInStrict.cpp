// The stand-in's checks of the host's conduct inside its callbacks, and its delays.
#include "tests/platform/windows/standin/StandInStrict.h"

#include <cwchar>
#include <memory>

namespace StandIn {

void CallHost(const char* what, const std::function<void()>& call) {
  // A probe posted before the call runs only inside it when the host pumps messages
  // there; otherwise it comes after the call has returned and finds it done.
  auto returned = std::make_shared<bool>(false);
  const std::string name = what;
  Post([returned, name] {
    if (!*returned) Record("nested-message-loop " + name);
  });
  call();
  *returned = true;
}

UINT DelayFromEnvironment(const wchar_t* name) {
  wchar_t value[32];
  const DWORD length = GetEnvironmentVariableW(name, value, 32);
  if (length == 0 || length >= 32) return 0;
  return static_cast<UINT>(std::wcstoul(value, nullptr, 10));
}

}  // namespace StandIn
