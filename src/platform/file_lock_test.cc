#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

TEST(FileLockTest, OneHolderAtATimeUntilItGoes) {
  testing::ScopedTempDir dir;
  const std::string path = dir.Native("patch.lock");
  {
    FileLock first;
    ASSERT_EQ(first.TryAcquire(path), LockOutcome::kAcquired);
    FileLock second;  // another open of the same file, as another process makes
    EXPECT_EQ(second.TryAcquire(path), LockOutcome::kHeldElsewhere);
  }
  FileLock after;
  EXPECT_EQ(after.TryAcquire(path), LockOutcome::kAcquired);
  EXPECT_EQ(testing::ReadTestFile(path), "") << "the contents are never touched";
}

TEST(FileLockTest, WhatCannotBeALockFileIsUnavailable) {
  testing::ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "target", "x");
  testing::MakeSymlink(dir.Native("target"), dir.Native("link.lock"));
  testing::MakeFolder(dir.path(), "folder.lock");
  for (const char* name : {"link.lock", "folder.lock", "missing/patch.lock"}) {
    SCOPED_TRACE(name);
    FileLock lock;
    EXPECT_EQ(lock.TryAcquire(dir.Native(name)), LockOutcome::kUnavailable);
  }
}

}  // namespace
}  // namespace miren::platform
