// Breaking off a WinINet read from outside. A blocking InternetReadFile has
// no cancel of its own and a server that dribbles never trips its receive
// time-out, but closing the request handle from another thread ends the
// read at once. One watcher thread looks at every waiting read a few times
// a second and closes the handle of one whose run was cancelled or whose
// transfer stayed below the rate floor for a whole window.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/http.h"

namespace miren::platform {

class ReadWatch {
 public:
  // `request` is the HINTERNET request handle; `cancel` may be null.
  ReadWatch(void* request, const std::atomic<std::int32_t>* cancel, TransferRateFloor floor);
  ~ReadWatch();  // stops watching; closes nothing
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  // Around each blocking read, with the bytes it brought: only time spent
  // waiting for the server counts.
  void BeginWait();
  void EndWait(std::uint64_t bytes);

  // Closes the request handle unless the watcher did already; once.
  void CloseHandle();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace miren::platform
