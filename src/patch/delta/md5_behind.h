// The MD5 of a file as it is written, on a thread of its own: MD5 cannot be
// split, so it runs beside the reads and writes instead of after each of them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_digest.h"

namespace miren::delta {

class Md5Behind {
 public:
  Md5Behind();
  ~Md5Behind();
  Md5Behind(const Md5Behind&) = delete;
  Md5Behind& operator=(const Md5Behind&) = delete;

  // Queues the next bytes (waits while kMostQueuedBytes are); `bytes` gets
  // an empty buffer to fill again.
  void Add(std::string* bytes);
  // Every byte added, as 32 lower-case hexadecimal characters; empty when
  // hashing failed. Ends the digest.
  std::string Finish();

 private:
  // Enough that neither thread waits on the other's every piece: each wait
  // costs a wake-up, which a busy machine makes long.
  static constexpr std::size_t kMostQueuedBytes = 4u << 20;
  static constexpr std::size_t kMostSpare = 8;
  void Run();

  platform::Md5Stream md5_;  // on the hashing thread while it runs
  std::mutex mutex_;
  std::condition_variable queued_;   // bytes to hash, or the end
  std::condition_variable hashed_;   // room in the queue
  std::deque<std::string> pending_;  // guarded by mutex_
  std::size_t pendingBytes_ = 0;     // guarded by mutex_
  std::vector<std::string> spare_;   // guarded by mutex_: hashed buffers to reuse
  bool ending_ = false;              // guarded by mutex_
  std::thread thread_;               // not joinable: the writer hashes itself
  bool finished_ = false;
};

}  // namespace miren::delta
