// Starting programs on POSIX: shell scripts record what they were given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "tests/support/environment.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

// The recorded line once the started program has written it (bounded wait).
std::string WaitForRecord(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (miren::testing::PathExists(path)) {
      const std::string text = miren::testing::ReadTestFile(path);
      if (!text.empty() && text.back() == '\n') return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

class StartProcessTest : public ::testing::Test {
 protected:
  // A program recording its folder, its arguments and its open descriptors.
  std::string Recorder(const std::string& name) {
    const std::string path = dir_.Native(name);
    // The descriptor listing names each descriptor's target.
    const std::string script = "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$(pwd)\" \"$*\" " +
                               std::string("\"$(ls -l /proc/$$/fd | tr '\\n' ' ')\" > '") +
                               dir_.Native("record.txt") + "'\n";
    miren::testing::WriteTestFile(dir_.path(), name, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  miren::testing::ScopedTempDir dir_;
};

TEST_F(StartProcessTest, StartsInTheFolderWithTheArgumentsAndOnlyTheStandardDescriptors) {
  const std::string program = Recorder("GameClient.exe");
  miren::testing::MakeFolder(dir_.path(), "work");
  // A descriptor of ours that is not close-on-exec must not reach the game.
  miren::testing::WriteTestFile(dir_.path(), "secret.txt", "launcher state");
  const int leaked = open(dir_.Native("secret.txt").c_str(), O_RDONLY);
  ASSERT_GE(leaked, 3);
  const ProcessStart start =
      StartProcess({program, "/app_run", "two words", "$(x)"}, dir_.Native("work"));
  close(leaked);
  ASSERT_TRUE(start.started) << start.errorCode;
  const std::string record = WaitForRecord(dir_.Native("record.txt"));
  const std::string folder = dir_.Native("work");
  EXPECT_EQ(record.substr(0, record.find('|', folder.size() + 1)),
            folder + "|/app_run two words $(x)");
  EXPECT_NE(record.find(" -> "), std::string::npos) << record;  // the listing is there
  EXPECT_EQ(record.find("secret.txt"), std::string::npos) << record;
}

TEST_F(StartProcessTest, LooksUpANameOnThePath) {
  Recorder("wine");
  miren::testing::ScopedEnvironmentVariable path("PATH", (dir_.path() + ":/usr/bin:/bin").c_str());
  ASSERT_TRUE(StartProcess({"wine", "game.exe"}, dir_.path()).started);
  EXPECT_NE(WaitForRecord(dir_.Native("record.txt")).find("|game.exe|"), std::string::npos);
}

TEST_F(StartProcessTest, ReportsTheSystemsReason) {
  miren::testing::WriteTestFile(dir_.path(), "plain.exe", "not a program");
  struct Case {
    std::vector<std::string> argv;
    std::string folder;
    unsigned long error;
  };
  const Case cases[] = {
      {{dir_.Native("missing.exe")}, dir_.path(), ENOENT},
      {{dir_.Native("plain.exe")}, dir_.path(), EACCES},
      {{"no-such-program-anywhere"}, dir_.path(), ENOENT},
      {{}, dir_.path(), ENOENT},
      {{std::string("/bin/true\0x", 11)}, dir_.path(), EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
    const ProcessStart start = StartProcess(c.argv, c.folder);
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.errorCode, c.error);
    EXPECT_FALSE(start.wrongArchitecture);
  }
  EXPECT_FALSE(RunsWindowsPrograms());
}

}  // namespace
}  // namespace miren::platform
