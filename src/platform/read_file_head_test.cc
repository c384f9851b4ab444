/*
 * Checks ReadFileHead on a ten-byte file with limits below, at and above its length, then on a
 * missing path and a folder, which it has to refuse.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(ReadFileHeadTest, ReadsAtMostTheLimitAndTellsTheWholeSize) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "f", "0123456789");
  struct Case {
    std::uint64_t limit;
    const char* expected;
  };
  // The reported size stays 10 under each limit, even 0, so a shortened text can be recognised:
  // limit 4 gives "0123" with size 10.
  for (const Case& c :
       {Case{4, "0123"}, Case{10, "0123456789"}, Case{100, "0123456789"}, Case{0, ""}}) {
    SCOPED_TRACE(c.limit);
    std::string contents;
    std::uint64_t size = 0;
    ASSERT_TRUE(ReadFileHead(dir.Native("f"), c.limit, &contents, &size));
    EXPECT_EQ(contents, c.expected);
    EXPECT_EQ(size, 10u);
  }
  std::string contents;
  EXPECT_FALSE(ReadFileHead(dir.Native("none"), 10, &contents, nullptr));
  EXPECT_FALSE(ReadFileHead(dir.path(), 10, &contents, nullptr));
}

}  // namespace
}  // namespace miren::platform
