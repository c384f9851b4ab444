// Starting programs on Windows: the system's command interpreter stands in
// for the game, and the system's own error numbers come back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

// The file's text once the started program has written a whole line.
std::string WaitForLine(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (miren::testing::PathExists(path)) {
      const std::string text = miren::testing::ReadTestFile(path);
      if (text.find('\n') != std::string::npos) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

TEST(StartProcessWin32Test, StartsANameFromThePathInTheGivenFolder) {
  miren::testing::ScopedTempDir dir;
  miren::testing::MakeFolder(dir.path(), "work folder");
  const std::string folder = dir.Native("work folder");
  // "cd" alone prints the working folder; the interpreter does the redirection.
  const ProcessStart start = StartProcess({"cmd.exe", "/c", "cd", ">", "folder.txt"}, folder);
  ASSERT_TRUE(start.started) << start.errorCode;
  std::string line = WaitForLine(dir.Native("work folder/folder.txt"));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  EXPECT_EQ(line, folder);
  EXPECT_TRUE(RunsWindowsPrograms());
}

TEST(StartProcessWin32Test, ReportsTheSystemsErrorNumber) {
  miren::testing::ScopedTempDir dir;
  miren::testing::WriteTestFile(dir.path(), "plain.exe", "not a program");
  constexpr unsigned long kFileNotFound = 2;
  constexpr unsigned long kInvalidParameter = 87;
  constexpr unsigned long kBadExeFormat = 193;
  const struct {
    std::vector<std::string> argv;
    unsigned long error;
  } cases[] = {
      {{dir.Native("missing.exe")}, kFileNotFound},
      {{}, kFileNotFound},
      {{std::string("cmd.exe\0x", 9)}, kInvalidParameter},
      {{dir.Native("plain.exe")}, kBadExeFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
    const ProcessStart start = StartProcess(c.argv, dir.path());
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.errorCode, c.error);
    // The one error that means a program for another processor.
    EXPECT_EQ(start.wrongArchitecture, c.error == kBadExeFormat);
  }
}

}  // namespace
}  // namespace miren::platform
