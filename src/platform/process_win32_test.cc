#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

// Error codes of the system, as the launcher reports them.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kBadExeFormat = 193;

// A program whose name goes on after a NUL.
constexpr char kWithNul[] = "C:\\windows\\system32\\cmd.exe\0x";

// The system's command interpreter writes its working folder into a file
// there: the program is named by its quoted path, its arguments follow.
TEST(StartProcessWin32Test, StartsInTheFolderWithTheArguments) {
  miren::testing::ScopedTempDir dir;
  miren::testing::MakeFolder(dir.path(), "with blank");
  const std::string folder = dir.Native("with blank");
  const ProcessStart start =
      StartProcess({"C:\\windows\\system32\\cmd.exe", "/c", "cd > here.txt"}, folder);
  ASSERT_TRUE(start.started) << start.errorCode;
  const std::string record = folder + "\\here.txt";
  std::string text;
  for (int i = 0; i < 200 && text.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (miren::testing::PathExists(record)) text = miren::testing::ReadTestFile(record);
  }
  EXPECT_EQ(text, folder + "\r\n");
}

TEST(StartProcessWin32Test, ReportsTheSystemsReason) {
  miren::testing::ScopedTempDir dir;
  miren::testing::WriteTestFile(dir.path(), "plain.exe", "not a program");
  struct Case {
    std::vector<std::string> argv;
    unsigned long error;
    bool wrongArchitecture;
  };
  const Case cases[] = {
      {{dir.Native("missing.exe"), "/app_run"}, kFileNotFound, false},
      {{dir.Native("plain.exe")}, kBadExeFormat, true},
      {{}, kFileNotFound, false},
      {{std::string(kWithNul, sizeof kWithNul - 1)}, kInvalidParameter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
    const ProcessStart start = StartProcess(c.argv, dir.path());
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.errorCode, c.error);
    EXPECT_EQ(start.wrongArchitecture, c.wrongArchitecture);
  }
  EXPECT_TRUE(RunsWindowsPrograms());
}

// A game folder deeper than the classic limit: the program starts in the
// long-path form, with the folder as its working folder.
TEST(StartProcessWin32Test, AProgramBeyondTheClassicPathLimitStarts) {
  miren::testing::ScopedTempDir dir;
  std::string relative;
  while (dir.path().size() + relative.size() < 290) relative += "deep folder of the game\\";
  miren::testing::MakeFolder(dir.path(), relative);
  miren::testing::WriteTestFile(dir.path(), relative + "GameClient.exe",
                                miren::testing::ReadTestFile("C:\\windows\\system32\\cmd.exe"));
  const std::string folder = dir.path() + relative;
  const std::string program = folder + "GameClient.exe";
  ASSERT_GT(program.size(), kLongestProgramPath);
  // Several starts: a start that spoils memory shows within a few.
  for (int i = 0; i < 5; ++i) {
    const ProcessStart start = StartProcess({program, "/c", "exit"}, folder);
    EXPECT_TRUE(start.started) << start.errorCode;
    EXPECT_FALSE(start.pathTooLong);
  }
  // Missing there is missing, not too long.
  const ProcessStart missing = StartProcess({folder + "Missing.exe"}, folder);
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.pathTooLong);
  EXPECT_TRUE(missing.errorCode == kFileNotFound || missing.errorCode == kPathNotFound)
      << missing.errorCode;
}

}  // namespace
}  // namespace miren::platform
