// The support log on disk, "launcher\launcher.log": appended by every run,
// each line behind its local date and time, ended by CR LF. Lines are queued
// and written by a thread of the log's own, so no reporter waits for the
// disk. When the file would pass its limit it becomes "launcher.log.1"
// (replacing an older one) and a new file starts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/log.h"

namespace miren {

inline constexpr char kLogFileName[] = "launcher.log";
inline constexpr std::uint64_t kLogRotateBytes = 1048576;
// Lines waiting beyond this many are dropped (and counted in the file), so a
// stuck disk never grows the queue without bound.
inline constexpr std::size_t kLogQueueLimit = 4096;

class LogFile final : public Log {
 public:
  // `path` is the log's native path; `clock` gives the stamp of each line
  // ("2026-12-30 21:40:05"), the local time unless a test gives its own.
  explicit LogFile(std::string path, std::uint64_t rotateBytes = kLogRotateBytes,
                   std::function<std::string()> clock = {});
  // Writes every queued line, then stops the writer.
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Write(std::string_view line) override;
  // Waits until every line written so far is on disk (tests, the process end).
  void Flush();

 private:
  void Run();
  void Append(const std::string& text);

  const std::string path_;
  const std::uint64_t rotateBytes_;
  const std::function<std::string()> clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;  // guarded by mutex_
  std::size_t dropped_ = 0;        // guarded by mutex_
  bool writing_ = false;           // guarded by mutex_: a batch is on its way to disk
  bool stopping_ = false;          // guarded by mutex_
  std::thread writer_;
};

// "YYYY-MM-DD HH:MM:SS" of the local time.
std::string LocalTimeStamp();

}  // namespace miren
