#pragma once
// What the stand-in checks beyond answering calls: the rules that the runtime's
// documentation sets for a host, and the timing a slow runtime shows.

#include <functional>
#include <string>

#include "tests/platform/windows/standin/StandIn.h"

namespace StandIn {

// Calls into the host (a completion or event handler). A handler must not run a
// message loop of its own (a modal box, a wait that pumps messages): the runtime's
// next message then comes inside it. When that happens, the record gets
// "nested-message-loop <what>".
void CallHost(const char* what, const std::function<void()>& call);

// Milliseconds from an environment variable of the test; 0 when it is unset.
//   PELLOKIN_STANDIN_ENVIRONMENT_DELAY_MS   the environment comes this much later
//   PELLOKIN_STANDIN_SCRIPT_ADDED_DELAY_MS  a document-created script is applied (and
//                                           its completion delivered) this much later
UINT DelayFromEnvironment(const wchar_t* name);

}  // namespace StandIn
