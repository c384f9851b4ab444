#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// A device or a pipe as output would replace a system file or wait on a
// reader for ever.
TEST(OutputFilePosixTest, ADeviceOrAPipeAsOutputIsRefused) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "plain.txt", "one\n");
  miren::testing::MakeNamedPipe(dir.Native("pipe"));
  for (const std::string& out : {std::string("/dev/null"), dir.Native("pipe")}) {
    SCOPED_TRACE(out);
    for (const auto command : {RunPackCommand, RunEncryptCommand, RunDecryptCommand}) {
      const CommandResult run = RunCommand(command, {dir.Native("plain.txt"), out});
      EXPECT_EQ(run.exit, kExitFailed);
      EXPECT_NE(run.err.find(out + " is a device or a named pipe"), std::string::npos) << run.err;
    }
    const CommandResult manifest =
        RunCommand(RunManifestCommand, {dir.path(), "--version", "1", "-o", out});
    EXPECT_EQ(manifest.exit, kExitFailed) << manifest.err;
  }
}

}  // namespace
}  // namespace miren::tools
