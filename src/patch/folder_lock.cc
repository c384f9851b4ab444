#include "patch/folder_lock.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace miren {

bool LockGameFolder(std::string_view gameFolder, platform::FileLock* lock, std::string* error) {
  platform::CreateFolder(platform::NativePath(gameFolder, "launcher"));
  const std::string path = platform::NativePath(gameFolder, kFolderLockFile);
  platform::LockOutcome outcome = lock->TryAcquire(path);
  std::string reason;
  if (outcome == platform::LockOutcome::kUnavailable) {
    reason = platform::LastSystemErrorText();
    platform::FileAttributes attributes;
    if (platform::GetFileAttributes(path, &attributes)) {
      if (attributes.isFolder && !attributes.isReparsePoint) {
        reason = std::string(kFolderLockFile) + " is a folder";
      } else if (attributes.isReparsePoint || attributes.isSpecial) {
        // Not a file of ours: locking through it would lock nothing (or
        // something else), so it makes way for one.
        if (platform::DeleteFile(path)) {
          outcome = lock->TryAcquire(path);
          if (outcome == platform::LockOutcome::kUnavailable) {
            reason = platform::LastSystemErrorText();
          }
        }
      }
    }
  }
  switch (outcome) {
    case platform::LockOutcome::kAcquired:
      return true;
    case platform::LockOutcome::kHeldElsewhere:
      *error = kFolderBusyError;
      return false;
    case platform::LockOutcome::kUnavailable:
      break;
  }
  *error = "cannot lock the game folder: " + reason;
  return false;
}

}  // namespace miren
