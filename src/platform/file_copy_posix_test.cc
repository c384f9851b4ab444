// Failed copies name the path and the system's reason in its own words:
// here the C library's texts.
#include <gtest/gtest.h>

#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(FileCopyTest, FailuresNameThePathAndTheSystemsReasonAndLeaveNothing) {
  ScopedTempDir folder;
  WriteTestFile(folder.path(), "in.bin", "data");
  WriteTestFile(folder.path(), "taken.bin", "keep me");
  miren::testing::MakeFolder(folder.path(), "sub");
  const struct {
    const char* name;
    std::string from;
    std::string to;
    std::string error;
  } kCases[] = {
      {"missing source", folder.Native("nope"), folder.Native("a"),
       "cannot read " + folder.Native("nope") + ": No such file or directory"},
      {"folder as source", folder.Native("sub"), folder.Native("a"),
       "cannot read " + folder.Native("sub") + ": Is a directory"},
      {"existing target", folder.Native("in.bin"), folder.Native("taken.bin"),
       "cannot write " + folder.Native("taken.bin") + ": File exists"},
      {"no such folder", folder.Native("in.bin"), folder.Native("none/a"),
       "cannot write " + folder.Native("none/a") + ": No such file or directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(CopyToNewFile(c.from, c.to, nullptr, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(PathExists(folder.Native("a")));
  EXPECT_EQ(ReadTestFile(folder.Native("taken.bin")), "keep me");

  std::string contents;
  EXPECT_FALSE(ReadWholeFile(folder.Native("sub"), &contents));
  EXPECT_EQ(LastSystemErrorText(), "Is a directory");
  EXPECT_FALSE(ReadWholeFile(folder.Native("nope"), &contents));
  EXPECT_EQ(LastSystemErrorText(), "No such file or directory");
}

}  // namespace
}  // namespace miren::platform
