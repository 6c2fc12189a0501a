#pragma once
// One running program per user session and display. The first start holds the
// session's claim; a later start asks the holder to bring its window back and then
// ends without making anything of its own. The claim goes with the process that holds
// it, also when that process crashes, so it never blocks a later start.

#include <functional>
#include <memory>
#include <string>

namespace Ui {

enum class TInstanceRole {
  First,       // this process runs the program (it holds the claim, or none could be made)
  Handed,      // another instance runs and has been asked to bring its window back
  Unanswered,  // another instance holds the claim but did not answer
};

class ISingleInstance {
 public:
  virtual ~ISingleInstance() = default;
  virtual TInstanceRole Role() const = 0;

  // First only: runs on the user-interface thread, inside the message loop, at each
  // later start of the program in the same session and on the same display.
  std::function<void()> OnSecondStart;
};

// Claims the instance of the program (its reverse-DNS identifier) in this user session
// on this display, or hands over to the instance that holds it. Call after
// Application->Initialize: the display is part of the session. Defined by the
// platform's user-interface backend.
std::unique_ptr<ISingleInstance> ClaimSingleInstance(const std::string& programId);

}  // namespace Ui
