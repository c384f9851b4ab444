#include "patch/manifest_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace miren {
namespace {

ManifestFile File(std::string path, std::string md5, std::uint64_t size) {
  ManifestFile file;
  file.path = std::move(path);
  file.md5 = md5;
  file.size = size;
  return file;
}

TEST(ManifestFileListTest, GivesBackEveryEntryAsItWasListed) {
  platform::Sha256Digest strong{};
  strong[0] = 0xAB;
  strong[31] = 0x01;
  ManifestFile withStrong = File("data\\strong.bin", "0cc175b9c0f1b6a831c399e269772661", 1);
  withStrong.sha256 = strong;
  const std::vector<ManifestFile> cases = {
      File("a.txt", "0cc175b9c0f1b6a831c399e269772661", 1),
      // Digests that are no lower-case hex are kept as their text.
      File("Game Data\\readme.txt", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 43),
      File("upper.bin", "0CC175B9C0F1B6A831C399E269772661", 2),
      File("short.bin", "abc", 3),
      File("nodigest.bin", "", 4),
      File("max.bin", "d41d8cd98f00b204e9800998ecf8427e", UINT64_MAX),
      // Longer than a path slot holds, and longer than a block.
      File(std::string(70000, 'p'), "d41d8cd98f00b204e9800998ecf8427e", 5),
      File(std::string(2 << 20, 'q'), "zz", 6),
      withStrong,
  };
  ManifestFileList list(cases);
  // Enough more that the paths fill several blocks and the index grows.
  constexpr std::size_t kMore = 100000;
  for (std::size_t i = 0; i < kMore; ++i) {
    list.Add("data\\file" + std::to_string(i) + ".bin", cases[i % 2].md5.view(), i);
  }
  ASSERT_EQ(list.size(), cases.size() + kMore);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(list[i] == cases[i]) << "entry " << i << " (" << cases[i].path.substr(0, 40) << ")";
  }
  for (std::size_t i = 0; i < kMore; ++i) {
    const std::size_t at = cases.size() + i;
    const std::string path = "data\\file" + std::to_string(i) + ".bin";
    if (list.Path(at) != path || list.Md5(at) != cases[i % 2].md5 || list.Size(at) != i ||
        list.FindWithoutCase(path) != at) {
      ADD_FAILURE() << "entry " << at;
      break;
    }
  }
  EXPECT_EQ(list.Path(1), "Game Data\\readme.txt");
  EXPECT_EQ(list.Md5(2), "0CC175B9C0F1B6A831C399E269772661");
  EXPECT_EQ(list.Size(5), UINT64_MAX);
  EXPECT_EQ(list.Sha256(0), nullptr);
  ASSERT_NE(list.Sha256(8), nullptr);
  EXPECT_EQ(*list.Sha256(8), strong);
}

TEST(ManifestFileListTest, FindsPathsWithoutCaseFirstListedFirst) {
  const ManifestFileList list = {
      File("Data\\A.bin", "", 1), File("b.bin", "", 2), File("data\\a.BIN", "", 3),
      File("DATA\\A.BIN", "", 4), File("c.bin", "", 5),
  };
  EXPECT_EQ(list.FindWithoutCase("data\\a.bin"), 0u);
  EXPECT_EQ(list.FindWithoutCase("B.BIN"), 1u);
  EXPECT_EQ(list.FindWithoutCase("data\\a.bi"), ManifestFileList::npos);
  EXPECT_EQ(list.FindWithoutCase(""), ManifestFileList::npos);
  std::vector<std::size_t> same;
  list.ForEachWithoutCase("data\\a.bin", [&same](std::size_t i) { same.push_back(i); });
  std::sort(same.begin() + 1, same.end());
  EXPECT_EQ(same, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(ManifestFileList().FindWithoutCase("a"), ManifestFileList::npos);
}

TEST(ManifestFileListTest, ACopySharesUntilOneOfThemChanges) {
  ManifestFileList original = {File("a.bin", "d41d8cd98f00b204e9800998ecf8427e", 0)};
  ManifestFileList copy = original;
  copy.push_back(File("b.bin", "d41d8cd98f00b204e9800998ecf8427e", 0));
  platform::Sha256Digest digest{};
  digest[5] = 7;
  original.SetSha256(0, digest);
  ASSERT_EQ(original.size(), 1u);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy.FindWithoutCase("b.bin"), 1u);
  EXPECT_EQ(original.FindWithoutCase("b.bin"), ManifestFileList::npos);
  EXPECT_EQ(copy.Sha256(0), nullptr);
  ASSERT_NE(original.Sha256(0), nullptr);
  EXPECT_EQ(*original.Sha256(0), digest);
}

}  // namespace
}  // namespace miren
