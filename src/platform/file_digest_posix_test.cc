#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_digest.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

TEST(ComputeFileMd5PosixTest, IsEmptyForPipesAndDevices) {
  miren::testing::ScopedTempDir folder;
  // A named pipe nobody writes to would block a plain read for ever.
  ASSERT_EQ(mkfifo(folder.Native("pipe").c_str(), 0600), 0);
  EXPECT_EQ(ComputeFileMd5(folder.Native("pipe")), "");
  EXPECT_EQ(ComputeFileMd5("/dev/zero"), "");  // never ends
}

}  // namespace
}  // namespace miren::platform
