// One launcher per game folder. The first start in a folder claims it; a
// later start finds the claim held, asks the holder to bring its window to
// the front, and ends instead of opening a second window over the first.
// The system drops a claim when its holder ends, however it ends.
#pragma once

#include <memory>
#include <string>

#include "platform/window.h"

namespace miren::platform {

class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;
  // From now on a later start's request restores and raises this window
  // (the window may close before the claim goes).
  virtual void ServeWindow(Window& window) = 0;
};

enum class ClaimOutcome {
  kClaimed,
  kHeldElsewhere,  // another launcher runs in the folder
  kUnavailable,    // the system offers no claim here: run without one
};

// Claims the game folder (the base folder) for this process. *claim holds
// the claim when the outcome is kClaimed.
ClaimOutcome ClaimGameFolder(const std::string& folder, std::unique_ptr<InstanceClaim>* claim);

// Asks the launcher holding the folder's claim to show its window; false
// when none took the request (it may not have opened its window yet).
bool AskHolderToShowItsWindow(const std::string& folder);

}  // namespace miren::platform
