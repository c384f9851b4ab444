#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/stop_signal.h"

namespace miren::platform {
namespace {

// The console calls the handler on a thread of its own: it only sets the event.
std::atomic<HANDLE> g_stopEvent{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (HANDLE stop = g_stopEvent.load()) SetEvent(stop);
      return TRUE;
    default:
      return FALSE;
  }
}

// Only lock-free atomics are touched by the handler's thread.
std::atomic<std::atomic<std::int32_t>*> g_requestFlag{nullptr};
std::atomic<int> g_requests{0};
static_assert(std::atomic<std::int32_t>::is_always_lock_free);

BOOL WINAPI OnStopRequest(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  if (g_requests.fetch_add(1) == 0) {
    if (std::atomic<std::int32_t>* flag = g_requestFlag.load()) flag->store(1);
    return TRUE;
  }
  // The second request goes on to the system's handler, which ends the process.
  return FALSE;
}

}  // namespace

struct StopRequestFlag::Saved {
  bool installed = false;
};

StopRequestFlag::StopRequestFlag(std::atomic<std::int32_t>* flag)
    : saved_(std::make_unique<Saved>()) {
  g_requests.store(0);
  g_requestFlag.store(flag);
  saved_->installed = SetConsoleCtrlHandler(OnStopRequest, TRUE) != 0;
}

StopRequestFlag::~StopRequestFlag() {
  if (saved_->installed) SetConsoleCtrlHandler(OnStopRequest, FALSE);
  g_requestFlag.store(nullptr);
}

bool StopRequestFlag::requested() const { return g_requests.load() > 0; }

struct StopSignalWaiter::Saved {
  HANDLE event = nullptr;
};

StopSignalWaiter::StopSignalWaiter() : saved_(std::make_unique<Saved>()) {
  saved_->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_stopEvent.store(saved_->event);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignalWaiter::~StopSignalWaiter() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  g_stopEvent.store(nullptr);
  if (saved_->event != nullptr) CloseHandle(saved_->event);
}

void StopSignalWaiter::Wait() {
  if (saved_->event != nullptr) WaitForSingleObject(saved_->event, INFINITE);
}

}  // namespace miren::platform
