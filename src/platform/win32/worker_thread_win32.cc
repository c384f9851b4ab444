#include <windows.h>

#include <memory>

#include "platform/worker_thread.h"

namespace miren::platform {
namespace {

DWORD WINAPI RunWork(void* argument) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
  (*work)();
  return 0;
}

}  // namespace

bool StartWorkerThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  HANDLE thread = CreateThread(nullptr, 0, RunWork, owned.get(), 0, nullptr);
  if (thread == nullptr) return false;
  owned.release();      // the thread owns it now
  CloseHandle(thread);  // detached: nobody waits for it
  return true;
}

}  // namespace miren::platform
