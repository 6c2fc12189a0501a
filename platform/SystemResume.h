#pragma once
// Tells the program when the system wakes from sleep. Windows reports this to every
// top-level window as WM_POWERBROADCAST by itself; elsewhere a watcher listens to the
// system's power manager and calls back on the user-interface thread.

#include <functional>
#include <memory>

namespace Platform {

class TSystemResumeWatcher {
 public:
  // onResume runs on the user-interface thread (the thread that runs the default main
  // loop), once per wake-up. The watcher connects in the background: a system without
  // a power manager to listen to leaves it silent.
  explicit TSystemResumeWatcher(std::function<void()> onResume);
  ~TSystemResumeWatcher();
  TSystemResumeWatcher(const TSystemResumeWatcher&) = delete;
  TSystemResumeWatcher& operator=(const TSystemResumeWatcher&) = delete;

  // True once it listens.
  bool Listening() const;

  struct TImpl;

 private:
  std::shared_ptr<TImpl> FImpl;
};

}  // namespace Platform
