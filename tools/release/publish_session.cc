/*
 * Opens one exclusive run on a web root by preparing a folder beside it, taking the lock file in
 * that folder and clearing the temporaries an earlier run left. Open has to return kOpen before
 * NewTemporary is used, since it sets the folder the names are built from and creates the one they
 * live in. The lock belongs to the session object, and DeleteTree serves the clean-up here as well
 * as other code that removes whole folders.
 */
#include "tools/release/publish_session.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/published_files.h"
#include "platform/system_error.h"
#include "tools/release/native_folder.h"

namespace miren::tools {
namespace {

constexpr char kTemporaries[] = "tmp";
constexpr auto kLockPoll = std::chrono::milliseconds(50);

bool CreateFolderOrSay(const std::string& folder, std::string* error) {
  if (platform::CreateFolder(folder)) return true;
  *error = "cannot create " + folder + ": " + platform::LastSystemErrorText() +
           " (publish keeps its lock and temporaries there, beside the web root)";
  return false;
}

}  // namespace

std::string StagingFolderFor(const std::string& absoluteWebRoot) {
  return absoluteWebRoot + ".publishing";
}

// Failures on single entries are not reported as they happen; the last line decides. A folder that
// was never there also counts as success: RemoveFolder fails, but so does reading its attributes.
bool DeleteTree(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder, &entries);
  const std::string prefix = WithTrailingSeparator(folder);
  for (const platform::FolderEntry& entry : entries) {
    const std::string path = prefix + entry.name;
    // A link to a folder is deleted as an entry of its own. Descending into it would delete files
    // outside the tree.
    if (entry.attributes.isFolder && !entry.attributes.isReparsePoint) {
      DeleteTree(path);
    } else {
      platform::DeleteFile(path);
    }
  }
  platform::FileAttributes attributes;
  return platform::RemoveFolder(folder) || !platform::GetFileAttributes(folder, &attributes);
}

PublishSession::Outcome PublishSession::Open(const std::string& webRoot, bool wait,
                                             const std::function<void()>& onWait,
                                             std::string* error) {
  const std::string absolute = platform::AbsoluteFolderPath(webRoot);
  if (absolute.empty()) {
    *error = "cannot read the folder " + webRoot + ": " + platform::LastSystemErrorText();
    return Outcome::kFailed;
  }
  const std::string staging = StagingFolderFor(absolute);
  platform::FileIdentity rootIdentity;
  platform::FileIdentity stagingIdentity;
  // Appending the suffix to "/" would give "/.publishing", a folder inside the web root instead of
  // beside it.
  if (absolute.back() == platform::kNativeSeparator) {
    *error = "the web root " + absolute + " is a file system's root; publish into a folder";
    return Outcome::kFailed;
  }
  if (!CreateFolderOrSay(staging, error)) return Outcome::kFailed;
  if (!platform::GetFileIdentity(absolute, &rootIdentity) ||
      !platform::GetFileIdentity(staging, &stagingIdentity) ||
      rootIdentity.device != stagingIdentity.device) {
    *error = staging + " is not on the file system of " + absolute +
             ", so files cannot be renamed into place in one step; publish into a folder below "
             "the mount point";
    return Outcome::kFailed;
  }
  folder_ = WithTrailingSeparator(staging);
  webRoot_ = WithTrailingSeparator(absolute);
  const std::string lockPath = folder_ + "lock";
  // Tries at once, then every 50 ms for as long as another run holds the lock. Only kAcquired
  // leaves the loop; an unusable lock file ends the wait with kFailed, even when `wait` is set.
  for (bool told = false;;) {
    const platform::LockOutcome outcome = lock_.TryAcquire(lockPath);
    if (outcome == platform::LockOutcome::kAcquired) break;
    if (outcome == platform::LockOutcome::kUnavailable) {
      *error = "cannot lock " + lockPath + ": " + platform::LastSystemErrorText();
      return Outcome::kFailed;
    }
    if (!wait) {
      *error = "another publish is running in " + webRoot;
      return Outcome::kBusy;
    }
    if (!told && onWait) onWait();
    told = true;
    std::this_thread::sleep_for(kLockPoll);
  }
  // Whatever an interrupted run left is ours to delete now that we hold the lock.
  const std::string temporaries = folder_ + kTemporaries;
  // Must come after the lock: before it, these could be the temporaries of a run still at work.
  if (!DeleteTree(temporaries)) {
    *error = "cannot delete what an interrupted publish left in " + temporaries + ": " +
             platform::LastSystemErrorText();
    return Outcome::kFailed;
  }
  if (!CreateFolderOrSay(temporaries, error)) return Outcome::kFailed;
  return Outcome::kOpen;
}

// Gives names 0, 1, 2 and so on inside the temporaries folder. The atomic counter keeps them apart
// between threads; starting again from 0 in the next run is fine because Open empties the folder
// first.
std::string PublishSession::NewTemporary() {
  return folder_ + kTemporaries + platform::kNativeSeparator + std::to_string(nextTemporary_++);
}

}  // namespace miren::tools
