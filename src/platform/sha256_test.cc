#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

struct Sha256Case {
  std::string contents;
  const char* sha256;
};

// FIPS 180-2 vectors, and sizes around the hashing and file block bounds.
const Sha256Case kCases[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256Test, MemoryFilesAndStreamsGiveTheReferenceDigests) {
  ScopedTempDir folder;
  int index = 0;
  for (const Sha256Case& c : kCases) {
    SCOPED_TRACE(c.contents.size());
    Sha256Digest digest;
    ASSERT_TRUE(ComputeSha256(c.contents.data(), c.contents.size(), &digest));
    EXPECT_EQ(Sha256Hex(digest), c.sha256);

    const std::string name = "file" + std::to_string(index++);
    WriteTestFile(folder.path(), name, c.contents);
    EXPECT_EQ(ComputeFileSha256(folder.Native(name)), c.sha256);

    for (std::size_t piece :
         {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{70001}}) {
      if (piece == 1 && c.contents.size() > 1000) continue;
      Sha256Stream stream;
      for (std::size_t at = 0; at < c.contents.size(); at += piece) {
        stream.Add(c.contents.data() + at, std::min(piece, c.contents.size() - at));
      }
      EXPECT_EQ(stream.FinishHex(), c.sha256) << "pieces of " << piece;
    }
  }
}

TEST(Sha256Test, BinaryBytesAgreeAcrossTheThreeForms) {
  const std::string contents(std::string("\0\r\n\x1a", 4) + std::string(300000, '\xff'));
  ScopedTempDir folder;
  WriteTestFile(folder.path(), "bin", contents);
  Sha256Digest digest;
  ASSERT_TRUE(ComputeSha256(contents.data(), contents.size(), &digest));
  Sha256Stream stream;
  stream.Add(contents.data(), 7);
  stream.Add(contents.data() + 7, contents.size() - 7);
  const std::string streamed = stream.FinishHex();
  EXPECT_EQ(streamed, Sha256Hex(digest));
  EXPECT_EQ(ComputeFileSha256(folder.Native("bin")), streamed);
  EXPECT_EQ(streamed.size(), 64u);
}

TEST(Sha256Test, AFinishedStreamAndUnreadableFilesGiveNothing) {
  Sha256Stream stream;
  stream.Add("abc", 3);
  EXPECT_FALSE(stream.FinishHex().empty());
  EXPECT_EQ(stream.FinishHex(), "");

  ScopedTempDir folder;
  miren::testing::MakeFolder(folder.path(), "sub");
  EXPECT_EQ(ComputeFileSha256(folder.Native("missing.bin")), "");
  EXPECT_EQ(ComputeFileSha256(folder.Native("sub")), "");
}

}  // namespace
}  // namespace miren::platform
