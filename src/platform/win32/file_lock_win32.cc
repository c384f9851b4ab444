#include <windows.h>

#include "platform/file_lock.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {

struct FileLock::Handle {
  OwnedHandle file;
};

FileLock::FileLock() : handle_(std::make_unique<Handle>()) {}
FileLock::~FileLock() = default;  // closing the handle releases the lock

LockOutcome FileLock::TryAcquire(const std::string& path) {
  // Each open is its own lock owner, so a second open in the same process
  // conflicts like another process does. A link at the name is opened as
  // itself and refused below, as is anything but a file on a disk.
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr));
  if (!file.valid()) return LockOutcome::kUnavailable;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return LockOutcome::kUnavailable;
  }
  // The whole range a file can have, so any other lock of the file meets it.
  OVERLAPPED at{};
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &at)) {
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockOutcome::kHeldElsewhere
                                                  : LockOutcome::kUnavailable;
  }
  handle_->file = std::move(file);
  return LockOutcome::kAcquired;
}

}  // namespace miren::platform
