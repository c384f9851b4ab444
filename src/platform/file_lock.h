// An advisory lock that keeps two processes (or two runs in one process)
// from doing the same work in one folder at once. The system drops it when
// its holder ends, however it ends.
#pragma once

#include <memory>
#include <string>

namespace miren::platform {

enum class LockOutcome {
  kAcquired,
  kHeldElsewhere,  // another holder has it now
  kUnavailable,    // the lock file cannot be created or opened
};

class FileLock {
 public:
  FileLock();
  ~FileLock();  // releases a lock this object holds
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the exclusive lock on the file at `path` (created when missing)
  // without waiting. The file's contents are never touched.
  LockOutcome TryAcquire(const std::string& path);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace miren::platform
