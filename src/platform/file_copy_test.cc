#include "platform/file_copy.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(FileCopyTest, CopiesEveryByteAndShowsEachBlockOnTheWay) {
  ScopedTempDir folder;
  std::string contents(600000, '\0');
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 13 + (i >> 10));
  WriteTestFile(folder.path(), "in.bin", contents);
  std::string seen;
  std::string error;
  ASSERT_TRUE(CopyToNewFile(
      folder.Native("in.bin"), folder.Native("out.bin"),
      [&](std::string_view block) { seen.append(block); }, &error))
      << error;
  EXPECT_EQ(ReadTestFile(folder.Native("out.bin")), contents);
  EXPECT_EQ(seen, contents);
  ASSERT_TRUE(WriteNewFile(folder.Native("new.txt"), "fresh", &error)) << error;
  EXPECT_EQ(ReadTestFile(folder.Native("new.txt")), "fresh");
}

}  // namespace
}  // namespace miren::platform
