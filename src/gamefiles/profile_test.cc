#include "gamefiles/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(PrivateProfileIntTest, ReadsValuesAsTheProfileFunctionsDo) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"[PERF]\r\nMaxFps=144\r\n", "PERF", "MaxFps", 0, 144},
      {"[perf]\r\nmaxfps = 90 \r\n", "PERF", "MaxFps", 0, 90},  // names ignore case, blanks trimmed
      {"[PERF]\nMaxFps=144", "PERF", "MaxFps", 0, 144},         // LF ends, no final line end
      {"[PERF]\r\nOther=1\r\n", "PERF", "MaxFps", 0, 0},        // key missing
      {"[PERF]\r\nOther=1\r\n", "PERF", "MaxFps", 7, 7},
      {"[VIDEO]\r\nMaxFps=1\r\n", "PERF", "MaxFps", 0, 0},   // section missing
      {"MaxFps=5\r\n[PERF]\r\n", "PERF", "MaxFps", 0, 0},    // above every section
      {"[PERF]\r\nMaxFps=\r\n", "PERF", "MaxFps", 3, 3},     // empty value
      {"[PERF]\r\nMaxFps=abc\r\n", "PERF", "MaxFps", 3, 0},  // not a number
      {"[PERF]\r\nMaxFps=60fps\r\n", "PERF", "MaxFps", 0, 60},
      {"[PERF]\r\nMaxFps=-1\r\n", "PERF", "MaxFps", 0, 4294967295u},
      {"[PERF]\r\nMaxFps=\"75\"\r\n", "PERF", "MaxFps", 0, 75},
      {"[PERF]\r\nMaxFps='75'\r\n", "PERF", "MaxFps", 0, 75},
      {"[PERF]\r\nMaxFps='75\"\r\n", "PERF", "MaxFps", 0, 0},  // quotes that are no pair stay
      {"[PERF]\r\nMaxFps=0x10\r\n", "PERF", "MaxFps", 0, 16},
      {"[PERF]\r\nMaxFps=0XfFz\r\n", "PERF", "MaxFps", 0, 255},
      {"[PERF]\r\nMaxFps=010\r\n", "PERF", "MaxFps", 0, 10},
      {"[PERF]\r\nMaxFps=-0x2\r\n", "PERF", "MaxFps", 0, 4294967294u},
      {"\xEF\xBB\xBF[PERF]\r\nMaxFps=30\r\n", "PERF", "MaxFps", 0, 30},
      {"[PERF]\r\n;MaxFps=10\r\nMaxFps=20\r\n", "PERF", "MaxFps", 0, 20},  // comment skipped
      {"[PERF]\r\nMaxFps=1\r\n[PERF]\r\nMaxFps=2\r\n", "PERF", "MaxFps", 0, 1},
      {"[PERF]\r\nMaxFps=1\r\nMaxFps=2\r\n", "PERF", "MaxFps", 0, 1},
      {"[A]\r\nMaxFps=9\r\n[PERF]\r\nHardwareVP=1\r\n", "PERF", "MaxFps", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScopedTempDir dir;
    WriteTestFile(dir.path(), "perf.ini", c.file);
    EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.defaultValue, dir.Native("perf.ini")),
              c.expected);
  }
}

// UTF-16 little-endian text behind its byte-order mark.
std::string Utf16File(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

TEST(PrivateProfileIntTest, Utf16FilesAreReadAndWrittenAsUtf16) {
  ScopedTempDir dir;
  const std::string path = dir.Native("perf.ini");
  WriteTestFile(dir.path(), "perf.ini", Utf16File("[PERF]\r\nMaxFps=144\r\nHardwareVP=1\r\n"));
  EXPECT_EQ(GetPrivateProfileInt("PERF", "MaxFps", 0, path), 144u);
  EXPECT_EQ(GetPrivateProfileInt("PERF", "HardwareVP", 0, path), 1u);
  ASSERT_TRUE(WritePrivateProfileString("PERF", "MaxFps", "60", path));
  ASSERT_TRUE(WritePrivateProfileString("PERF", "FullDetailPlayers", "20", path));
  EXPECT_EQ(ReadTestFile(path),
            Utf16File("[PERF]\r\nMaxFps=60\r\nHardwareVP=1\r\nFullDetailPlayers=20\r\n"));
}

TEST(PrivateProfileIntTest, Utf8MarkIsKept) {
  ScopedTempDir dir;
  const std::string path = dir.Native("perf.ini");
  WriteTestFile(dir.path(), "perf.ini", "\xEF\xBB\xBF[PERF]\r\nMaxFps=144\r\n");
  ASSERT_TRUE(WritePrivateProfileString("PERF", "MaxFps", "60", path));
  EXPECT_EQ(ReadTestFile(path), "\xEF\xBB\xBF[PERF]\r\nMaxFps=60\r\n");
}

TEST(PrivateProfileIntTest, MissingFileReadsTheDefault) {
  ScopedTempDir dir;
  EXPECT_EQ(GetPrivateProfileInt("PERF", "MaxFps", 0, dir.Native("perf.ini")), 0u);
  EXPECT_EQ(GetPrivateProfileInt("PERF", "MaxFps", 12, dir.Native("perf.ini")), 12u);
  EXPECT_FALSE(miren::testing::PathExists(dir.Native("perf.ini")));
}

TEST(WritePrivateProfileStringTest, ChangesOnlyTheLineOfItsKey) {
  struct Case {
    const char* name;
    const char* before;
    const char* key;
    const char* after;
  };
  const Case cases[] = {
      {"existing key", "; tuned\r\n[PERF]\r\nMaxFps=144\r\nHardwareVP=1\r\n", "MaxFps",
       "; tuned\r\n[PERF]\r\nMaxFps=60\r\nHardwareVP=1\r\n"},
      {"key spelling kept", "[perf]\r\n  maxfps = 144   \r\n", "MaxFps", "[perf]\r\nmaxfps=60\r\n"},
      {"new key after the section's last line", "[PERF]\r\nHardwareVP=1\r\n\r\n[OTHER]\r\nx=1\r\n",
       "MaxFps", "[PERF]\r\nHardwareVP=1\r\nMaxFps=60\r\n\r\n[OTHER]\r\nx=1\r\n"},
      {"new key under a bare header", "[PERF]\r\n[OTHER]\r\n", "MaxFps",
       "[PERF]\r\nMaxFps=60\r\n[OTHER]\r\n"},
      {"new key on a last line without line end", "[PERF]\r\nHardwareVP=1", "MaxFps",
       "[PERF]\r\nHardwareVP=1\r\nMaxFps=60"},
      {"new section", "[OTHER]\r\nx=1\r\n", "MaxFps", "[OTHER]\r\nx=1\r\n[PERF]\r\nMaxFps=60\r\n"},
      {"new section after a last line without line end", "[OTHER]\nx=1", "MaxFps",
       "[OTHER]\nx=1\n[PERF]\nMaxFps=60\n"},
      {"LF file keeps LF", "[PERF]\nHardwareVP=1\n", "MaxFps", "[PERF]\nHardwareVP=1\nMaxFps=60\n"},
      {"only the first section of the name", "[PERF]\r\na=1\r\n[PERF]\r\nMaxFps=5\r\n", "MaxFps",
       "[PERF]\r\na=1\r\nMaxFps=60\r\n[PERF]\r\nMaxFps=5\r\n"},
      {"comment with the key name untouched", "[PERF]\r\n;MaxFps=5\r\n", "MaxFps",
       "[PERF]\r\n;MaxFps=5\r\nMaxFps=60\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteTestFile(dir.path(), "perf.ini", c.before);
    ASSERT_TRUE(WritePrivateProfileString("PERF", c.key, "60", dir.Native("perf.ini")));
    EXPECT_EQ(ReadTestFile(dir.Native("perf.ini")), c.after);
  }
}

TEST(WritePrivateProfileStringTest, CreatesAMissingFileThatReadsBack) {
  ScopedTempDir dir;
  const std::string path = dir.Native("perf.ini");
  ASSERT_TRUE(WritePrivateProfileString("PERF", "MaxFps", "240", path));
  ASSERT_TRUE(WritePrivateProfileString("PERF", "HardwareVP", "0", path));
  EXPECT_EQ(ReadTestFile(path), "[PERF]\r\nMaxFps=240\r\nHardwareVP=0\r\n");
  EXPECT_EQ(GetPrivateProfileInt("PERF", "MaxFps", 0, path), 240u);
}

TEST(WritePrivateProfileStringTest, FailsWithoutTouchingAnythingInAMissingFolder) {
  ScopedTempDir dir;
  EXPECT_FALSE(WritePrivateProfileString("PERF", "MaxFps", "1", dir.Native("none/perf.ini")));
  EXPECT_FALSE(miren::testing::PathExists(dir.Native("none")));
}

}  // namespace
}  // namespace miren
