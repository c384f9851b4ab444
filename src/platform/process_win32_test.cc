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

}  // namespace
}  // namespace miren::platform
