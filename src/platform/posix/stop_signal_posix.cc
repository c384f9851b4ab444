#include <pthread.h>
#include <signal.h>

#include "platform/stop_signal.h"

namespace miren::platform {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

struct StopSignalWaiter::Saved {
  sigset_t previousMask;
};

// Blocked signals are inherited by threads started later, so only sigwait in
// Wait() ever sees them.
StopSignalWaiter::StopSignalWaiter() : saved_(std::make_unique<Saved>()) {
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, &saved_->previousMask);
}

StopSignalWaiter::~StopSignalWaiter() {
  pthread_sigmask(SIG_SETMASK, &saved_->previousMask, nullptr);
}

void StopSignalWaiter::Wait() {
  const sigset_t set = StopSignals();
  int received = 0;
  while (sigwait(&set, &received) != 0) {
  }
}

}  // namespace miren::platform
