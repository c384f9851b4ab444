// One run that changes a web root (publish, rollback): it holds the web
// root's lock for its whole life and writes its temporaries into a folder
// beside the web root, never inside what the server hands out.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/file_lock.h"

namespace miren::tools {

// "<the web root's absolute path>.publishing": beside the web root, on the
// same file system (renames from it are atomic), and outside every tree a
// server of the web root serves.
std::string StagingFolderFor(const std::string& absoluteWebRoot);

class PublishSession {
 public:
  enum class Outcome {
    kOpen,
    kBusy,    // another publish holds the lock (and we were not to wait)
    kFailed,  // the folder beside the web root cannot be used
  };

  // Creates the staging folder beside `webRoot` when missing, checks that it
  // shares the web root's file system, takes the lock (with `wait`, waits
  // for it, calling `onWait` once first) and deletes every temporary an
  // interrupted run left. On kBusy or kFailed *error says why.
  Outcome Open(const std::string& webRoot, bool wait, const std::function<void()>& onWait,
               std::string* error);

  // A path for a temporary that no one else uses; it is deleted by the next
  // run if this one leaves it.
  std::string NewTemporary();

  const std::string& folder() const { return folder_; }    // ends in the separator
  const std::string& webRoot() const { return webRoot_; }  // absolute, ends in the separator

 private:
  platform::FileLock lock_;
  std::string folder_;
  std::string webRoot_;
  std::atomic<std::size_t> nextTemporary_{0};
};

// Deletes a folder and everything in it (links are deleted, never followed).
// True when nothing is left of it.
bool DeleteTree(const std::string& folder);

}  // namespace miren::tools
