// The headless modes of the built launcher given a settings file the reader
// warns about, on a live display where a box would wait for a click: each
// mode finishes, writes its report, and passes the warning on to standard
// error and the support log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"

namespace miren {
namespace {

using testing::ReadTestFile;
using testing::ScopedTempDir;
using testing::WriteTestFile;

TEST(HeadlessWarningsTest, AModeReportsTheReadersWarningAndWaitsForNoOne) {
  testing::XDisplay display;
  std::string error;
  ASSERT_TRUE(display.Start(/*withWindowManager=*/false, &error)) << error;
  const struct {
    const char* mode;
    const char* argument;
    const char* report;
  } cases[] = {
      {"/prunecheck", "manifest.txt", "prune-check.txt"},
      {"/prune", "manifest.txt", "prune-done.txt"},
      {"/patchnow", "", "patchnow.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ScopedTempDir game;
    ScopedTempDir home;
    const std::string launcher = testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
    // The comment is longer than the reader's line buffer.
    WriteTestFile(game.path(), "launcher/launcher.ini",
                  "; " + std::string(5000, '-') + "\r\n[Patch]\r\nUrl=http://127.0.0.1:" +
                      std::to_string(testing::ClosedTcpPort()) + "/\r\n");
    WriteTestFile(game.path(), "manifest.txt", "version 3\r\n");
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-u",
                                     "WAYLAND_DISPLAY",
                                     "DISPLAY=" + display.name(),
                                     "HOME=" + home.path(),
                                     launcher,
                                     c.mode};
    if (*c.argument != '\0') argv.push_back(c.argument);

    const testing::ProcessResult run =
        testing::RunProcess(argv, game.path(), /*timeoutSeconds=*/60);
    // -1: killed, still waiting after a minute.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string warning =
        "warning: CStringFile::m_pBuffer Not enough. File:" + game.Native("launcher/launcher.ini") +
        ", Line:1(Over Char Number:4096)";
    EXPECT_NE(run.output.find(warning + "\n"), std::string::npos) << run.output;
    EXPECT_NE(ReadTestFile(game.Native("launcher/launcher.log")).find(warning), std::string::npos);
    EXPECT_TRUE(testing::PathExists(game.Native(std::string("launcher/") + c.report)));
  }
}

}  // namespace
}  // namespace miren
