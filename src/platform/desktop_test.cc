#include "platform/desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

// Installs a stand-in opener that writes its URL argument and the targets of
// every descriptor it was started with into one log file.
class OpenInBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = dir_.Native("opener.sh");
    testing::WriteTestFile(dir_.path(), "opener.sh",
                           "#!/bin/sh\n"
                           "{ printf 'url=%s\\n' \"$1\"; ls -l /proc/$$/fd; echo end; } >> \"" +
                               dir_.Native("calls.log") + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    SetBrowserOpenerForTesting(script);
  }
  void TearDown() override { SetBrowserOpenerForTesting(""); }

  // The log once the opener has finished writing it (bounded wait).
  std::string WaitForLog() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string log;
    while (std::chrono::steady_clock::now() < deadline) {
      log = testing::PathExists(dir_.Native("calls.log"))
                ? testing::ReadTestFile(dir_.Native("calls.log"))
                : "";
      if (log.find("end\n") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return log;
  }

  testing::ScopedTempDir dir_;
};

TEST_F(OpenInBrowserTest, TheOpenerInheritsNoDescriptorOfTheLauncher) {
  // A descriptor opened without close-on-exec, as libraries sometimes do,
  // must not stay open in the browser the opener starts.
  testing::WriteTestFile(dir_.path(), "held-open.txt", "x");
  const int held = open(dir_.Native("held-open.txt").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  const bool opened = OpenInBrowser("https://example.org/");
  const std::string log = WaitForLog();
  close(held);
  ASSERT_TRUE(opened);
  EXPECT_NE(log.find("url=https://example.org/\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("held-open.txt"), std::string::npos) << log;
}

TEST_F(OpenInBrowserTest, RefusesAUrlThatCannotBePassedWhole) {
  // An argument ends at its first NUL: the opener would get another URL.
  EXPECT_FALSE(OpenInBrowser(std::string("https://evil.example\0.miren.example/", 36)));
}

}  // namespace
}  // namespace miren::platform
