#include "patch/local_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "patch/state_writers_testing.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

ManifestFile File(std::string path) {
  ManifestFile file;
  file.path = std::move(path);
  return file;
}

FileCacheEntry CacheEntry(std::uint64_t size, std::uint64_t time, std::string md5) {
  FileCacheEntry entry;
  entry.size = size;
  entry.lastWriteTime = time;
  entry.md5 = std::move(md5);
  return entry;
}

void ExpectEntry(const FileCache& cache, const std::string& key, const FileCacheEntry& expected) {
  auto it = cache.find(key);
  ASSERT_NE(it, cache.end()) << key;
  EXPECT_EQ(it->second.size, expected.size) << key;
  EXPECT_EQ(it->second.lastWriteTime, expected.lastWriteTime) << key;
  EXPECT_EQ(it->second.md5, expected.md5) << key;
}

TEST(FileCacheTest, LoadsLinesUnderLowerCasedKeysKeepingBlanksInNames) {
  ScopedTempDir game;
  WriteTestFile(game.path(), "launcher/filecache.txt",
                "d41d8cd98f00b204e9800998ecf8427e 0 132537600000000000 Data\\Empty File.txt\r\n"
                "0cc175b9c0f1b6a831c399e269772661 1 7 a.txt  \r\n"
                "900150983cd24fb0d6963f7d28e17f72 3 8 Last\\No Newline.bin");
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), 3u);
  ExpectEntry(cache, "data\\empty file.txt",
              CacheEntry(0, 132537600000000000ULL, "d41d8cd98f00b204e9800998ecf8427e"));
  ExpectEntry(cache, "a.txt  ", CacheEntry(1, 7, "0cc175b9c0f1b6a831c399e269772661"));
  ExpectEntry(cache, "last\\no newline.bin", CacheEntry(3, 8, "900150983cd24fb0d6963f7d28e17f72"));
}

TEST(FileCacheTest, SkipsMalformedLinesOneByOne) {
  ScopedTempDir game;
  WriteTestFile(game.path(), "launcher/filecache.txt",
                "abc 1 2 good.txt\n"
                "abc 1 only-two-numbers.txt\n"
                "abc 1 2\n"
                "abc x 2 letters.txt\n"
                "\n"
                "   \n"
                "def 18446744073709551615 18446744073709551615 max.txt\n"
                "abc 5 6 Good.TXT\n");
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), 3u);
  ExpectEntry(cache, "good.txt", CacheEntry(5, 6, "abc"));  // the later line wins
  ExpectEntry(cache, "", CacheEntry(1, 2, "abc"));          // three fields and no name
  ExpectEntry(cache, "max.txt", CacheEntry(UINT64_MAX, UINT64_MAX, "def"));
}

TEST(FileCacheTest, ReadsAnOverlongLineInPieces) {
  ScopedTempDir game;
  // The first piece ends inside the name; the second piece is a line of its
  // own that names another file.
  const std::string name(1023 - 8, 'n');
  WriteTestFile(game.path(), "launcher/filecache.txt",
                "abc 1 2 " + name + "x 3 4 tail.txt\nabc 5 6 next.txt\n");
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), 3u);
  ExpectEntry(cache, name, CacheEntry(1, 2, "abc"));
  ExpectEntry(cache, "tail.txt", CacheEntry(3, 4, "x"));
  ExpectEntry(cache, "next.txt", CacheEntry(5, 6, "abc"));
}

TEST(FileCacheTest, ALargeFileLosesNoLineWhereItsPiecesMeet) {
  // Lines of many lengths across 64 KiB boundaries, one of which falls
  // between the CR and the LF of a line end.
  const std::string prefix = "abc 1 2 ";
  std::string text;
  std::vector<std::string> names;
  auto add = [&](std::string name) {
    text.append(prefix).append(name).append("\r\n");
    names.push_back(std::move(name));
  };
  auto name = [](char first, int i, size_t padding) {
    std::string made(1, first);
    made.append(std::to_string(i)).append(padding, 'x');
    return made;
  };
  for (int i = 0; text.size() < 65536 - 200; ++i) add(name('f', i, i % 50));
  add(std::string(65535 - text.size() - prefix.size(), 'p'));
  ASSERT_EQ(text[65536], '\n');
  ASSERT_EQ(text[65535], '\r');
  for (int i = 0; text.size() < 3 * 65536; ++i) add(name('g', i, i % 61));
  ScopedTempDir game;
  WriteTestFile(game.path(), "launcher/filecache.txt", text);
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), names.size());
  for (const std::string& name : names) ExpectEntry(cache, name, CacheEntry(1, 2, "abc"));
}

TEST(FileCacheTest, ADigestLongerThanAnyOfOursIsSkipped) {
  ScopedTempDir game;
  WriteTestFile(game.path(), "launcher/filecache.txt",
                std::string(33, 'a') + " 1 2 long.txt\n" + std::string(32, 'b') + " 1 2 ok.txt\n");
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), 1u);
  ExpectEntry(cache, "ok.txt", CacheEntry(1, 2, std::string(32, 'b')));
}

TEST(FileCacheTest, AMissingFileLeavesTheCacheAsItWas) {
  ScopedTempDir game;
  FileCache cache;
  cache["kept"] = CacheEntry(1, 2, "abc");
  LoadFileCache(game.path(), &cache);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(FileCacheTest, SavesManifestFilesInManifestOrderWithCrLf) {
  ScopedTempDir game;
  FileCache cache;
  cache["a.txt"] = CacheEntry(1, 132537600000000001ULL, "0cc175b9c0f1b6a831c399e269772661");
  cache["data\\b c.bin"] =
      CacheEntry(18446744073709551615ULL, 2, "900150983cd24fb0d6963f7d28e17f72");
  cache["gone.txt"] = CacheEntry(3, 3, "d41d8cd98f00b204e9800998ecf8427e");
  cache["nodigest.txt"] = CacheEntry(4, 4, "");
  const std::vector<ManifestFile> files = {File("Data\\B C.bin"), File("missing.txt"),
                                           File("A.TXT"), File("nodigest.txt"), File("a.txt")};
  SaveFileCache(game.path(), files, cache);
  EXPECT_EQ(ReadTestFile(game.Native("launcher/filecache.txt")),
            "900150983cd24fb0d6963f7d28e17f72 18446744073709551615 2 Data\\B C.bin\r\n"
            "0cc175b9c0f1b6a831c399e269772661 1 132537600000000001 A.TXT\r\n"
            "0cc175b9c0f1b6a831c399e269772661 1 132537600000000001 a.txt\r\n");

  FileCache loaded;
  LoadFileCache(game.path(), &loaded);
  EXPECT_EQ(loaded.size(), 2u);
  ExpectEntry(loaded, "data\\b c.bin", cache["data\\b c.bin"]);
  ExpectEntry(loaded, "a.txt", cache["a.txt"]);
}

// A run keys its cache through the manifest; what it saves is byte for byte
// what it loaded, whatever each line says beside the manifest.
TEST(FileCacheTest, ACacheKeyedByTheManifestSavesWhatItLoaded) {
  ScopedTempDir before;
  ScopedTempDir after;
  const std::string text =
      "0cc175b9c0f1b6a831c399e269772661 1 132537600000000001 Data\\A.bin\r\n"
      "900150983cd24fb0d6963f7d28e17f72 18446744073709551615 2 b c.bin\r\n"
      "zz 5 3 odd.bin\r\n"
      "0CC175B9C0F1B6A831C399E269772661 1 4 upper.bin\r\n";
  WriteTestFile(before.path(), "launcher/filecache.txt", text);
  std::vector<ManifestFile> listed;
  for (const char* path : {"Data\\A.bin", "b c.bin", "odd.bin", "upper.bin"}) {
    ManifestFile file = File(path);
    file.md5 = "0cc175b9c0f1b6a831c399e269772661";
    file.size = 1;
    listed.push_back(file);
  }
  const ManifestFileList files(listed);
  FileCache cache(&files);
  LoadFileCache(before.path(), &cache);
  EXPECT_EQ(cache.size(), 4u);
  EXPECT_EQ(cache.UnlistedKeyCount(), 0u);
  SaveFileCache(after.path(), files, cache);
  EXPECT_EQ(ReadTestFile(after.Native("launcher/filecache.txt")), text);
}

TEST(FileCacheTest, SaveReplacesTheOldFileAndCreatesTheFolder) {
  ScopedTempDir game;
  FileCache cache;
  cache["x"] = CacheEntry(1, 2, "abc");
  SaveFileCache(game.path(), {File("x")}, cache);
  EXPECT_EQ(ReadTestFile(game.Native("launcher/filecache.txt")), "abc 1 2 x\r\n");
  SaveFileCache(game.path(), {}, cache);
  EXPECT_EQ(ReadTestFile(game.Native("launcher/filecache.txt")), "");
}

TEST(FileCacheTest, AFileThatAlreadyHoldsEveryLineIsLeftAsItIs) {
  FileCache cache;
  cache["a.txt"] = CacheEntry(1, 2, "0cc175b9c0f1b6a831c399e269772661");
  cache["b.txt"] = CacheEntry(3, 4, "900150983cd24fb0d6963f7d28e17f72");
  const std::vector<ManifestFile> files = {File("A.txt"), File("b.txt")};
  const std::string lines =
      "0cc175b9c0f1b6a831c399e269772661 1 2 A.txt\r\n"
      "900150983cd24fb0d6963f7d28e17f72 3 4 b.txt\r\n";
  const struct {
    const char* what;
    std::string before;
    bool rewritten;
  } cases[] = {
      {"the same lines", lines, false},
      {"a line short", lines.substr(0, lines.size() / 2), true},
      {"a line more", lines + "d41d8cd98f00b204e9800998ecf8427e 0 0 c.txt\r\n", true},
      {"one byte short", lines.substr(0, lines.size() - 1), true},
      {"another time",
       "0cc175b9c0f1b6a831c399e269772661 1 9 A.txt\r\n" + lines.substr(lines.size() / 2), true},
      {"LF line ends",
       "0cc175b9c0f1b6a831c399e269772661 1 2 A.txt\n"
       "900150983cd24fb0d6963f7d28e17f72 3 4 b.txt\n",
       true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir game;
    WriteTestFile(game.path(), "launcher/filecache.txt", c.before);
    const std::string path = game.Native("launcher/filecache.txt");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(path, old);
    SaveFileCache(game.path(), files, cache);
    EXPECT_EQ(ReadTestFile(path), lines);
    EXPECT_EQ(std::filesystem::last_write_time(path) != old, c.rewritten);
  }
}

TEST(VersionFileTest, ReadsTheLeadingNumberOrZero) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"1042\r\n", 1042},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  -7\n", -7},
      {"+5", 5},
      {"\n\n 33", 33},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"99999999999", 0},
      {"- 5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedTempDir game;
    WriteTestFile(game.path(), "launcher/version.txt", c.text);
    WriteTestFile(game.path(), "launcher/pruned.txt", c.text);
    EXPECT_EQ(ReadLocalVersion(game.path()), c.expected);
    EXPECT_EQ(ReadPrunedVersion(game.path()), c.expected);
  }
}

TEST(VersionFileTest, WritesSignedNumbersThatReadBack) {
  ScopedTempDir game;
  EXPECT_EQ(ReadLocalVersion(game.path()), 0);
  EXPECT_EQ(ReadPrunedVersion(game.path()), 0);
  WriteLocalVersion(game.path(), -12);
  WritePrunedVersion(game.path(), 1042);
  EXPECT_EQ(ReadTestFile(game.Native("launcher/version.txt")), "-12\r\n");
  EXPECT_EQ(ReadTestFile(game.Native("launcher/pruned.txt")), "1042\r\n");
  EXPECT_EQ(ReadLocalVersion(game.path()), -12);
  EXPECT_EQ(ReadPrunedVersion(game.path()), 1042);
  WriteLocalVersion(game.path(), 7);
  EXPECT_EQ(ReadLocalVersion(game.path()), 7);
}

TEST(VersionFileTest, AnUnwritableFolderFailsSilently) {
  ScopedTempDir game;
  WriteTestFile(game.path(), "launcher", "a file where the folder should be");
  WriteLocalVersion(game.path(), 5);
  SaveFileCache(game.path(), {File("x")}, FileCache{{"x", CacheEntry(1, 2, "abc")}});
  EXPECT_EQ(ReadLocalVersion(game.path()), 0);
  FileCache cache;
  LoadFileCache(game.path(), &cache);
  EXPECT_TRUE(cache.empty());
}

using miren::state_file_testing::kStateWriters;
using miren::state_file_testing::StateWriter;

TEST(StateFileTest, ALinkOrPipeAtTheNameIsReplacedNeverWrittenThroughOrWaitedOn) {
  const char* kinds[] = {"symbolic link", "hard link", "named pipe"};
  for (const StateWriter& writer : kStateWriters) {
    for (const std::string kind : kinds) {
      SCOPED_TRACE(std::string(writer.file) + ", " + kind);
      ScopedTempDir game;
      ScopedTempDir outside;
      WriteTestFile(outside.path(), "victim", "7\r\n");
      miren::testing::MakeFolder(game.path(), "launcher");
      const std::string path = game.Native(std::string("launcher/") + writer.file);
      if (kind == "symbolic link") miren::testing::MakeSymlink(outside.Native("victim"), path);
      if (kind == "hard link") std::filesystem::create_hard_link(outside.Native("victim"), path);
      if (kind == "named pipe") {
        miren::testing::MakeNamedPipe(path);
        // Reading never waits for a writer either: a pipe reads as missing.
        FileCache cache;
        LoadFileCache(game.path(), &cache);
        EXPECT_TRUE(cache.empty());
        EXPECT_EQ(ReadLocalVersion(game.path()), 0);
        EXPECT_EQ(ReadPrunedVersion(game.path()), 0);
      }
      EXPECT_TRUE(miren::testing::RunWithoutWaitingOnPipe(path, [&] { writer.write(game.path()); }))
          << "the write waits for a reader of the pipe";
      EXPECT_EQ(ReadTestFile(outside.Native("victim")), "7\r\n");
      ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
      EXPECT_EQ(ReadTestFile(path), writer.written);
      EXPECT_EQ(miren::testing::ListTreeFiles(game.path()),
                std::vector<std::string>{std::string("launcher\\") + writer.file});
    }
  }
}

}  // namespace
}  // namespace miren
