// Download behaviour that only POSIX file systems show: execute permissions,
// a file size limit standing in for a full
// disk, and links planted at the names the download writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "patch/download_test_fixture.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/file_size_limit.h"

namespace miren {
namespace {

using namespace download_testing;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(DownloadTest, APlacedProgramIsRunnable) {
  constexpr mode_t kExecute = S_IXUSR | S_IXGRP | S_IXOTH;
  constexpr char kScript[] = "#!/bin/sh\nexit 0\n";
  const std::string elf = std::string("\x7F") + "ELF\x02\x01\x01";
  const struct {
    const char* name;
    mode_t oldMode;  // 0: no old file
    std::string content;
    mode_t execute;  // execute permissions of the new file
  } cases[] = {
      {"program", 0755, kScript, kExecute},
      {"owner-only program", 0700, kScript, S_IXUSR},
      {"read-only program", 0555, kScript, kExecute},
      {"script over a plain file", 0644, kScript, kExecute},
      {"new script", 0, kScript, kExecute},
      {"new ELF program", 0, elf, kExecute},
      {"new data file", 0, "#just text\n", 0},
      {"data over a plain file", 0644, "plain", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestFile entry = Serve("bin\\GameClient.exe", c.content);
    std::filesystem::remove(Target(entry));
    if (c.oldMode != 0) {
      WriteTestFile(game_.path(), "bin/GameClient.exe", "old");
      ASSERT_EQ(chmod(Target(entry).c_str(), c.oldMode), 0);
    }
    std::string error;
    ASSERT_TRUE(Download(entry, &error)) << error;
    EXPECT_EQ(ReadTestFile(Target(entry)), c.content);
    EXPECT_EQ(ModeOf(Target(entry)) & kExecute, c.execute);
    EXPECT_NE(ModeOf(Target(entry)) & S_IWUSR, 0u);  // never read-only afterwards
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

TEST_F(DownloadTest, AFullDiskIsReportedForLargeAndSmallFiles) {
  for (size_t size : {size_t{10}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const ManifestFile entry = Serve("full.bin", PatternBody(size));
    WriteTestFile(game_.path(), "full.bin", "the old file");
    shared_.bytesDone = 0;
    std::string error;
    {
      miren::testing::FileSizeLimit full(size / 2);
      EXPECT_FALSE(Download(entry, &error));
    }
    EXPECT_EQ(error, "disk full? " + Target(entry) + ".part");
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_EQ(ReadTestFile(Target(entry)), "the old file");
    // The chunks written before the disk filled stay counted: progress never goes back.
    EXPECT_EQ(shared_.bytesDone.load(), size / 2 / kDownloadChunkBytes * kDownloadChunkBytes);
  }
}

TEST_F(DownloadTest, ABodyThatIsNotTheManifestsFileNeverReplacesTheTarget) {
  const std::string body = PatternBody(100000);
  HttpBehaviour errorPage;  // a CDN's answer with status 200
  HttpBehaviour longer;     // one byte too many
  HttpBehaviour endless;    // never ends: reading stops one byte past the size
  endless.endless = true;
  HttpBehaviour shorter;  // a clean but short file
  shorter.truncateAt = 60000;
  const struct {
    const char* name;
    std::string served;
    HttpBehaviour behaviour;
    std::uint64_t counted;  // what arrived, up to the file's size
  } cases[] = {
      {"error page", "<html>503 Service Unavailable</html>", errorPage, 36},
      {"same size, other bytes", PatternBody(body.size(), 9), errorPage, 100000},
      {"one byte longer", body + "x", longer, 100000},
      {"endless", body, endless, 100000},
      {"shorter", body, shorter, 60000},
  };
  // Should the endless body be read on, the disk "fills" at 8 MiB.
  miren::testing::FileSizeLimit disk(8 * 1024 * 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestFile entry = Serve("Launcher", body);
    server_.SetBody(UrlPath(entry.path), c.served);
    server_.SetBehaviour(UrlPath(entry.path), c.behaviour);
    WriteTestFile(game_.path(), "Launcher", "the launcher that works");
    shared_.bytesDone = 0;
    std::string error;
    EXPECT_FALSE(Download(entry, &error));
    EXPECT_EQ(error, "checksum mismatch after download: Launcher");
    EXPECT_EQ(ReadTestFile(Target(entry)), "the launcher that works");
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_FALSE(PathExists(Target(entry) + ".old"));
    EXPECT_EQ(shared_.bytesDone.load(), c.counted);
  }
}

TEST_F(DownloadTest, ALinkPlantedAtThePartNameIsReplacedNotWrittenThrough) {
  ScopedTempDir outside;
  const ManifestFile entry = Serve("data\a.bin", "the new file");
  const std::string victim = outside.Native("victim.txt");
  const struct {
    const char* name;
    bool hardLink;
  } cases[] = {{"symbolic link", false}, {"hard link", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(outside.path(), "victim.txt", "outside the game folder");
    std::filesystem::remove(Target(entry));
    std::filesystem::create_directories(game_.Native("data"));
    if (c.hardLink) {
      std::filesystem::create_hard_link(victim, Target(entry) + ".part");
    } else {
      miren::testing::MakeSymlink(victim, Target(entry) + ".part");
    }
    std::string error;
    ASSERT_TRUE(Download(entry, &error)) << error;
    EXPECT_EQ(ReadTestFile(victim), "outside the game folder");
    EXPECT_EQ(ReadTestFile(Target(entry)), "the new file");
    EXPECT_EQ(std::filesystem::hard_link_count(Target(entry)), 1u) << "linked outside";
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
  }
}

}  // namespace
}  // namespace miren
