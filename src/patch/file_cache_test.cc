#include "patch/file_cache.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace miren {
namespace {

FileCacheEntry Entry(std::uint64_t size, std::uint64_t time, std::string_view md5) {
  FileCacheEntry entry;
  entry.size = size;
  entry.lastWriteTime = time;
  entry.md5 = md5;
  return entry;
}

std::string Key(int i) { return "data\\" + std::to_string(i % 97) + "\\file " + std::to_string(i); }

TEST(FileCacheMapTest, FindsEveryKeyAfterGrowingAndOverwritesInPlace) {
  FileCache cache;
  EXPECT_TRUE(cache.empty());
  EXPECT_EQ(cache.find("anything"), cache.end());

  constexpr int kKeys = 5000;
  for (int i = 0; i < kKeys; ++i) cache[Key(i)] = Entry(i, i * 10, std::to_string(i));
  // A key inserted again keeps its place and takes the new entry.
  for (int i = 0; i < kKeys; i += 7) cache[Key(i)] = Entry(i + 1, 0, "again");
  EXPECT_EQ(cache.size(), static_cast<size_t>(kKeys));

  int visited = 0;
  for (const auto& [key, entry] : cache) {
    ASSERT_EQ(key, Key(visited));  // the order keys were first inserted
    if (visited % 7 == 0) {
      EXPECT_EQ(entry.size, static_cast<std::uint64_t>(visited) + 1);
      EXPECT_EQ(entry.md5, "again");
    } else {
      EXPECT_EQ(entry.lastWriteTime, static_cast<std::uint64_t>(visited) * 10);
      EXPECT_EQ(entry.md5, std::to_string(visited));
    }
    ++visited;
  }
  EXPECT_EQ(visited, kKeys);

  for (int i = 0; i < kKeys; ++i) {
    const auto it = cache.find(Key(i));
    ASSERT_NE(it, cache.end()) << Key(i);
    EXPECT_EQ(it->first, Key(i));
  }
  // Keys are compared whole: prefixes, extensions and other cases are others.
  for (const char* other : {"data\\1\\file 1 ", "data\\1\\file ", "DATA\\1\\file 1", ""}) {
    EXPECT_EQ(cache.count(other), 0u) << other;
  }
}

TEST(FileCacheMapTest, AnEmptyKeyAndKeysGivenAtOnceAreKeys) {
  FileCache cache{{"a.txt", Entry(1, 2, "x")}, {"", Entry(3, 4, "y")}, {"a.txt", Entry(5, 6, "z")}};
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.find("a.txt")->second.md5, "z");
  EXPECT_EQ(cache.find("")->second.size, 3u);
}

// Keyed through a manifest, every entry reads back as it was set, whether
// it agrees with the manifest or not, and keys the manifest does not list
// (or that are not lower-cased) stay keys of their own.
TEST(FileCacheMapTest, KeysOfTheManifestReadBackAsSet) {
  const std::string md5 = "0cc175b9c0f1b6a831c399e269772661";
  const ManifestFileList files = {
      {"Data\\A.bin", md5, 10}, {"b.bin", md5, 20}, {"data\\a.bin", md5, 10}, {"c.bin", md5, 30}};
  FileCache cache(&files);
  const struct {
    const char* key;
    FileCacheEntry entry;
  } cases[] = {
      {"data\\a.bin", Entry(10, 1, md5)},                           // as the manifest says
      {"b.bin", Entry(21, 2, md5)},                                 // another size
      {"c.bin", Entry(30, 3, "900150983cd24fb0d6963f7d28e17f72")},  // another digest
      {"gone.bin", Entry(4, 4, md5)},                               // not listed
      {"B.bin", Entry(5, 5, "abc")},                                // not lower-cased
      {"c.bin", Entry(UINT64_MAX, 6, "")},                          // set again: no digest
  };
  for (const auto& c : cases) cache[c.key] = c.entry;
  EXPECT_EQ(cache.size(), 5u);
  EXPECT_EQ(cache.UnlistedKeyCount(), 2u);
  for (std::size_t i = 0; i + 1 < std::size(cases); ++i) {
    const auto& c = cases[i == 2 ? 5 : i];
    SCOPED_TRACE(c.key);
    const auto it = cache.find(c.key);
    ASSERT_NE(it, cache.end());
    EXPECT_EQ(it->first, c.key);
    EXPECT_EQ(it->second.size, c.entry.size);
    EXPECT_EQ(it->second.lastWriteTime, c.entry.lastWriteTime);
    EXPECT_EQ(it->second.md5, c.entry.md5);
  }
  EXPECT_EQ(cache.count("d.bin"), 0u);
  EXPECT_EQ(cache.count("b.bi"), 0u);
  std::vector<std::string> keys;
  for (const auto& [key, entry] : cache) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"data\\a.bin", "b.bin", "c.bin", "gone.bin", "B.bin"}));
}

TEST(DigestTextTest, HoldsUpToThirtyTwoCharactersAndRefusesLongerOnes) {
  const std::string full(32, 'f');
  EXPECT_EQ(DigestText(full), full);
  EXPECT_EQ(DigestText(full).size(), 32u);
  EXPECT_EQ(DigestText("abc"), "abc");
  EXPECT_TRUE(DigestText(full + "0").empty());  // no digest of ours, so it matches none
  EXPECT_TRUE(DigestText().empty());
  EXPECT_FALSE(DigestText("abc") == DigestText("abcd"));
  EXPECT_EQ(DigestText(std::string_view("a\0b", 3)).size(), 3u);  // bytes are kept as they are
}

}  // namespace
}  // namespace miren
