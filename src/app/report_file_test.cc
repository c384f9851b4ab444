#include "app/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;

TEST(ReportFileTest, ALinkOrPipeAtTheReportsNameIsReplaced) {
  for (const std::string kind : {"symbolic link", "named pipe", "old report"}) {
    SCOPED_TRACE(kind);
    ScopedTempDir base;
    ScopedTempDir outside;
    miren::testing::WriteTestFile(outside.path(), "victim", "keep me");
    miren::testing::MakeFolder(base.path(), "launcher");
    const std::string path = base.Native("launcher/report.txt");
    if (kind == "symbolic link") miren::testing::MakeSymlink(outside.Native("victim"), path);
    if (kind == "named pipe") miren::testing::MakeNamedPipe(path);
    if (kind == "old report")
      miren::testing::WriteTestFile(base.path(), "launcher/report.txt", "x");
    bool written = false;
    EXPECT_TRUE(miren::testing::RunWithoutWaitingOnPipe(path, [&] {
      written = WriteReportFile(base.path(), "report.txt", {"result 1", "a\\b"});
    })) << "the report waits for a reader of the pipe";
    EXPECT_TRUE(written);
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(ReadTestFile(path), "result 1\r\na\\b\r\n");
    EXPECT_EQ(ReadTestFile(outside.Native("victim")), "keep me");

    RemoveReportFile(base.path(), "report.txt");
    EXPECT_FALSE(miren::testing::PathExists(path));
  }
}

}  // namespace
}  // namespace miren
