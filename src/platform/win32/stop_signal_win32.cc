#include <windows.h>

#include <atomic>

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

}  // namespace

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
