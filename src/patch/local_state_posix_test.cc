// State files on a disk that fills up, which a file size limit of this
// process stands in for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/state_writers_testing.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::state_file_testing::kStateWriters;
using miren::state_file_testing::StateWriter;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(StateFileTest, AFullDiskKeepsTheOldFile) {
  for (const StateWriter& writer : kStateWriters) {
    SCOPED_TRACE(writer.file);
    ScopedTempDir game;
    const std::string relative = std::string("launcher/") + writer.file;
    WriteTestFile(game.path(), relative, "11\r\n");
    {
      miren::testing::FileSizeLimit full(3);
      writer.write(game.path());
    }
    EXPECT_EQ(ReadTestFile(game.Native(relative)), "11\r\n");
    EXPECT_EQ(miren::testing::ListTreeFiles(game.path()),
              std::vector<std::string>{std::string("launcher\\") + writer.file});
  }
}

}  // namespace
}  // namespace miren
