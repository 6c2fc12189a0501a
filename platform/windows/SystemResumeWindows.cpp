// Windows sends WM_POWERBROADCAST to every top-level window by itself; the watcher has
// nothing to add there.
#include "platform/SystemResume.h"

namespace Platform {

struct TSystemResumeWatcher::TImpl {};

TSystemResumeWatcher::TSystemResumeWatcher(std::function<void()>) {}
TSystemResumeWatcher::~TSystemResumeWatcher() = default;
bool TSystemResumeWatcher::Listening() const { return false; }

}  // namespace Platform
