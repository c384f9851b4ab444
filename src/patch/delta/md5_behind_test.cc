#include "patch/delta/md5_behind.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_digest.h"

namespace miren::delta {
namespace {

// Pieces of every size from none to a few chunks, far more of them than the
// queue holds, each written into the buffer the last Add gave back.
TEST(Md5BehindTest, HashesEveryPieceInTheOrderAdded) {
  Md5Behind behind;
  platform::Md5Stream whole;
  std::string piece;
  for (int i = 0; i < 600; ++i) {
    piece.assign(static_cast<std::size_t>((i * 7919) % 70000), static_cast<char>('a' + i % 26));
    whole.Add(piece.data(), piece.size());
    behind.Add(&piece);
  }
  EXPECT_EQ(behind.Finish(), whole.Finish());
  EXPECT_EQ(behind.Finish(), "");
}

TEST(Md5BehindTest, NothingAddedIsTheDigestOfNoBytes) {
  Md5Behind behind;
  EXPECT_EQ(behind.Finish(), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace miren::delta
