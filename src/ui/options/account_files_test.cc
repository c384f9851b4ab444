#include "ui/options/account_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(FindAccountValueTest, FindsOnlyKeysThatStartALine) {
  struct Case {
    const char* text;
    const char* key;
    std::int64_t position;
  };
  const Case cases[] = {
      {"[x]\r\nbDIS_TRADE\t1\r\n", "bDIS_TRADE", 16},
      {"bDIS_TRADE\t1\r\n", "bDIS_TRADE", -1},               // first line: no LF before it
      {"\nbDIS_TRADE 1\n", "bDIS_TRADE", -1},                // a space is not a TAB
      {"\nxbDIS_TRADE\t1\n", "bDIS_TRADE", -1},              // part of a longer key
      {"\nbdis_trade\t1\n", "bDIS_TRADE", -1},               // keys match exactly
      {"\nbDIS_TRADE\t", "bDIS_TRADE", 12},                  // value at the very end
      {"\nbDIS_TRADE\t0\nbDIS_TRADE\t1", "bDIS_TRADE", 12},  // the first one counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindAccountValue(c.text, c.key), c.position);
  }
}

TEST(ReplaceAccountValueTest, ChangesOnlyTheValueText) {
  struct Case {
    const char* before;
    std::int32_t value;
    bool replaced;
    const char* after;
  };
  const Case cases[] = {
      {"h\r\nbDIS_TRADE\t0\r\nbDIS_RIDE\t0\r\n", 1, true, "h\r\nbDIS_TRADE\t1\r\nbDIS_RIDE\t0\r\n"},
      {"h\nbDIS_TRADE\t1\n", 1, false, "h\nbDIS_TRADE\t1\n"},  // already that text
      {"h\nbDIS_TRADE\t01\n", 1, true, "h\nbDIS_TRADE\t1\n"},  // same number, other text
      {"h\nbDIS_TRADE\t 1 junk\rnext", 0, true, "h\nbDIS_TRADE\t0\rnext"},
      {"h\nbDIS_TRADE\t", 1, true, "h\nbDIS_TRADE\t1"},
      {"h\nbDIS_TRADE\t7", -3, true, "h\nbDIS_TRADE\t-3"},
      {"h\nbDIS_RIDE\t0\n", 1, false, "h\nbDIS_RIDE\t0\n"},  // missing keys are never added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    std::string text = c.before;
    EXPECT_EQ(ReplaceAccountValue(&text, "bDIS_TRADE", c.value), c.replaced);
    EXPECT_EQ(text, c.after);
  }
}

TEST(AccountValueIsSetTest, ReadsTheValueAsAtolWould) {
  struct Case {
    const char* text;
    bool set;
  };
  const Case cases[] = {{"1", true},
                        {"0", false},
                        {"", false},
                        {"  2", true},
                        {"-1", true},
                        {"00", false},
                        {"0x1", false},
                        {"abc", false},
                        {"000000000000000000000000001", true},
                        {"99999999999999999999", true},
                        {"\r\n5", true}};  // atol skips the line end, as the game's reader does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AccountValueIsSet(c.text, 0), c.set);
  }
  EXPECT_FALSE(AccountValueIsSet("1", -1));
}

// Sets a file's last-write time to `seconds` after a fixed moment.
void SetWriteTime(const std::string& path, int seconds) {
  static const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(path, base + std::chrono::seconds(seconds));
}

TEST(FindAccountFilesTest, ListsEveryAccountFileAndPicksTheNewest) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "old.gameopt", "a");
  WriteTestFile(dir.path(), "NEW.GameOpt", "b");
  WriteTestFile(dir.path(), "same.gameopt", "c");
  WriteTestFile(dir.path(), "notes.txt", "d");
  WriteTestFile(dir.path(), "old.gameopt.bak", "e");
  miren::testing::MakeFolder(dir.path(), "folder.gameopt");
  SetWriteTime(dir.Native("old.gameopt"), 1000000);
  SetWriteTime(dir.Native("NEW.GameOpt"), 2000000);
  SetWriteTime(dir.Native("same.gameopt"), 1500000);

  const AccountFileList list = FindAccountFiles(dir.path());
  std::vector<std::string> paths = list.paths;
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir.Native("NEW.GameOpt"), dir.Native("old.gameopt"),
                                             dir.Native("same.gameopt")}));
  EXPECT_EQ(list.newest, dir.Native("NEW.GameOpt"));
}

TEST(FindAccountFilesTest, OnEqualTimesTheFirstListedStays) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "a.gameopt", "a");
  WriteTestFile(dir.path(), "b.gameopt", "b");
  SetWriteTime(dir.Native("a.gameopt"), 1000000);
  SetWriteTime(dir.Native("b.gameopt"), 1000000);
  const AccountFileList list = FindAccountFiles(dir.path());
  ASSERT_EQ(list.paths.size(), 2u);
  EXPECT_EQ(list.newest, list.paths[0]);
}

TEST(FindAccountFilesTest, NoFolderMeansNoFiles) {
  ScopedTempDir dir;
  EXPECT_TRUE(FindAccountFiles(dir.Native("missing/")).paths.empty());
  EXPECT_TRUE(FindAccountFiles("").paths.empty());
  EXPECT_TRUE(FindAccountFiles(dir.path()).newest.empty());
}

}  // namespace
}  // namespace miren
