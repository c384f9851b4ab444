#include <gtest/gtest.h>

#include <functional>

#include "patch/folder_lock.h"
#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ScopedTempDir;

// Whatever sits at the lock's name, the lock either holds against a second
// taker or the run is refused with the reason.
TEST(LockGameFolderTest, WhatSitsAtTheLockNameNeverLetsTwoRunsThrough) {
  const struct {
    const char* name;
    std::function<void(const ScopedTempDir&)> plant;
    const char* error;  // empty: the lock is taken
  } kCases[] = {
      {"nothing", [](const ScopedTempDir&) {}, ""},
      {"a link to a file elsewhere",
       [](const ScopedTempDir& game) {
         miren::testing::WriteTestFile(game.path(), "elsewhere.txt", "x");
         miren::testing::MakeSymlink(game.Native("elsewhere.txt"),
                                     game.Native("launcher/patch.lock"));
       },
       ""},
      {"a dangling link",
       [](const ScopedTempDir& game) {
         miren::testing::MakeSymlink(game.Native("nowhere"), game.Native("launcher/patch.lock"));
       },
       ""},
      {"a named pipe",
       [](const ScopedTempDir& game) {
         miren::testing::MakeNamedPipe(game.Native("launcher/patch.lock"));
       },
       ""},
      {"a folder",
       [](const ScopedTempDir& game) {
         miren::testing::MakeFolder(game.path(), "launcher/patch.lock");
       },
       "cannot lock the game folder: launcher\\patch.lock is a folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir game;
    miren::testing::MakeFolder(game.path(), "launcher");
    c.plant(game);
    platform::FileLock first;
    std::string error;
    const bool locked = LockGameFolder(game.path(), &first, &error);
    EXPECT_EQ(error, c.error);
    if (*c.error != '\0') {
      EXPECT_FALSE(locked);
      continue;
    }
    ASSERT_TRUE(locked);
    platform::FileAttributes attributes;
    ASSERT_TRUE(platform::GetFileAttributes(game.Native("launcher/patch.lock"), &attributes));
    EXPECT_FALSE(attributes.isReparsePoint || attributes.isSpecial || attributes.isFolder);
    platform::FileLock second;
    std::string busy;
    EXPECT_FALSE(LockGameFolder(game.path(), &second, &busy));
    EXPECT_EQ(busy, kFolderBusyError);
    if (std::string(c.name) == "a link to a file elsewhere") {
      EXPECT_EQ(miren::testing::ReadTestFile(game.Native("elsewhere.txt")), "x");
    }
  }
}

}  // namespace
}  // namespace miren
