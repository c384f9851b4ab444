#include "platform/file_digest.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(ComputeFileMd5Test, MatchesTheReferenceDigests) {
  struct Case {
    std::string contents;
    const char* md5;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("\0\r\n\x1a", 4), "1e7a91b1fa1ab795a7c882824ad87c0b"},
      // Several blocks, the last one partly filled.
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {std::string(kDigestBlockBytes, 'a'), "c946b71bb69c07daf25470742c967e7c"},
  };
  ScopedTempDir folder;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents.size());
    std::string name = "file";
    name += std::to_string(index++);
    WriteTestFile(folder.path(), name, c.contents);
    EXPECT_EQ(ComputeFileMd5(folder.Native(name)), c.md5);
  }
}

TEST(ComputeFileMd5Test, IsEmptyForWhatCannotBeRead) {
  ScopedTempDir folder;
  miren::testing::MakeFolder(folder.path(), "sub");
  EXPECT_EQ(ComputeFileMd5(folder.Native("missing.bin")), "");
  EXPECT_EQ(ComputeFileMd5(folder.Native("sub")), "");
}

}  // namespace
}  // namespace miren::platform
