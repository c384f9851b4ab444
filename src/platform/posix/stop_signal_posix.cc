#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstddef>
#include <iterator>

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

// SIGHUP: the terminal closed, which asks as plainly as Ctrl+C.
constexpr int kRequestSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only lock-free atomics are touched in the handler.
std::atomic<std::atomic<std::int32_t>*> g_requestFlag{nullptr};
std::atomic<int> g_requests{0};
static_assert(std::atomic<std::int32_t>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopRequest(int signalNumber) {
  if (g_requests.fetch_add(1) == 0) {
    if (std::atomic<std::int32_t>* flag = g_requestFlag.load()) flag->store(1);
    return;
  }
  // The second request: the default action, which ends the process as soon
  // as this handler returns and unblocks the signal.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

struct StopRequestFlag::Saved {
  struct sigaction previous[std::size(kRequestSignals)];
};

StopRequestFlag::StopRequestFlag(std::atomic<std::int32_t>* flag)
    : saved_(std::make_unique<Saved>()) {
  g_requests.store(0);
  g_requestFlag.store(flag);
  struct sigaction action {};
  action.sa_handler = OnStopRequest;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes of the workers resume by themselves.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kRequestSignals); ++i) {
    sigaction(kRequestSignals[i], &action, &saved_->previous[i]);
  }
}

StopRequestFlag::~StopRequestFlag() {
  for (size_t i = 0; i < std::size(kRequestSignals); ++i) {
    sigaction(kRequestSignals[i], &saved_->previous[i], nullptr);
  }
  g_requestFlag.store(nullptr);
}

bool StopRequestFlag::requested() const { return g_requests.load() > 0; }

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
