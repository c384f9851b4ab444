// Download behaviour that only POSIX file systems show: execute permissions,
// a device that is always full, and a hard link to the running program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "patch/download_test_fixture.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

using namespace download_testing;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(DownloadTest, AReplacedProgramStaysRunnable) {
  constexpr mode_t kExecute = S_IXUSR | S_IXGRP | S_IXOTH;
  const struct {
    const char* name;
    mode_t oldMode;  // 0: no old file
    mode_t execute;  // execute permissions of the new file
  } cases[] = {
      {"program", 0755, kExecute},
      {"owner-only program", 0700, S_IXUSR},
      {"read-only program", 0555, kExecute},
      {"plain file", 0644, 0},
      {"new file", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestFile entry = Serve("bin\\GameClient.exe", "#!/bin/sh\nexit 0\n");
    std::filesystem::remove(Target(entry));
    if (c.oldMode != 0) {
      WriteTestFile(game_.path(), "bin/GameClient.exe", "old");
      ASSERT_EQ(chmod(Target(entry).c_str(), c.oldMode), 0);
    }
    std::string error;
    ASSERT_TRUE(Download(entry, &error)) << error;
    EXPECT_EQ(ReadTestFile(Target(entry)), "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(ModeOf(Target(entry)) & kExecute, c.execute);
    EXPECT_NE(ModeOf(Target(entry)) & S_IWUSR, 0u);  // never read-only afterwards
  }
}

TEST_F(DownloadTest, AFullDiskIsReportedForLargeAndSmallFiles) {
  if (!PathExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (size_t size : {size_t{10}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const ManifestFile entry = Serve("full.bin", PatternBody(size));
    miren::testing::MakeSymlink("/dev/full", Target(entry) + ".part");
    shared_.bytesDone = 0;
    std::string error;
    EXPECT_FALSE(Download(entry, &error));
    EXPECT_EQ(error, "disk full? " + Target(entry) + ".part");
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_FALSE(PathExists(Target(entry)));
    EXPECT_EQ(shared_.bytesDone.load(), 0u);
  }
}

// A folder beside the running test program, so a hard link to the program
// can be made in it (links cannot cross file systems).
class FolderBesideExecutable {
 public:
  FolderBesideExecutable() {
    const std::string executable = platform::ExecutablePath();
    std::string pattern = executable.substr(0, executable.rfind('/') + 1) + "self-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
  }
  ~FolderBesideExecutable() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(DownloadTest, TheRunningExecutableIsMovedAsideToOld) {
  FolderBesideExecutable folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string self = folder.path() + "Launcher";
  std::error_code linkError;
  std::filesystem::create_hard_link(platform::ExecutablePath(), self, linkError);
  ASSERT_FALSE(linkError) << linkError.message();
  ASSERT_TRUE(platform::IsRunningExecutable(self));
  WriteTestFile(folder.path(), "Launcher.old", "a copy from an earlier update");

  run_.gameFolder = folder.path();
  const ManifestFile entry = Serve("Launcher", "the new launcher");
  std::string error;
  ASSERT_TRUE(DownloadOneFile(*internet_, Url(entry), entry, shared_, &error)) << error;
  EXPECT_EQ(ReadTestFile(self), "the new launcher");
  EXPECT_EQ(access(self.c_str(), X_OK), 0) << "the restart needs a runnable launcher";
  EXPECT_TRUE(platform::IsRunningExecutable(self + ".old"));
  EXPECT_FALSE(PathExists(self + ".part"));

  // Any other file is replaced directly.
  const ManifestFile other = Serve("other.bin", "data");
  WriteTestFile(folder.path(), "other.bin", "old data");
  ASSERT_TRUE(DownloadOneFile(*internet_, Url(other), other, shared_, &error)) << error;
  EXPECT_FALSE(PathExists(folder.path() + "other.bin.old"));
}

}  // namespace
}  // namespace miren
