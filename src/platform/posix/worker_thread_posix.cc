#include <pthread.h>

#include <memory>

#include "platform/worker_thread.h"

namespace miren::platform {
namespace {

void* RunWork(void* argument) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
  (*work)();
  return nullptr;
}

}  // namespace

bool StartWorkerThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, RunWork, owned.get());
  pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  owned.release();  // the thread owns it now
  return true;
}

}  // namespace miren::platform
