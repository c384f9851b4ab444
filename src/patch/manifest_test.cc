#include "patch/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace miren {
namespace {

constexpr char kDigest[] = "0cc175b9c0f1b6a831c399e269772661";

PatchManifest Parse(const std::string& text, bool* valid = nullptr) {
  PatchManifest manifest;
  const bool result = ParseManifest(text, &manifest);
  if (valid) *valid = result;
  return manifest;
}

std::vector<std::string> FilePaths(const PatchManifest& manifest) {
  std::vector<std::string> paths;
  for (const ManifestFile& file : manifest.files) paths.push_back(file.path);
  return paths;
}

TEST(ParseManifestTest, ReadsTheWellFormedExample) {
  bool valid = false;
  const PatchManifest manifest = Parse(
      "#patch 1042\n"
      "version 1042\n"
      "maintenance 0\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 data/a.txt\n"
      "file 9E107D9D372BB6826BD81D3542A419D6 43 Game Data\\readme.txt\n"
      "remove old\\stale.bin\n"
      "prune data/\n",
      &valid);
  EXPECT_TRUE(valid);
  EXPECT_EQ(manifest.version, 1042);
  EXPECT_FALSE(manifest.maintenance);
  ASSERT_EQ(manifest.files.size(), 2u);
  EXPECT_EQ(manifest.files[0].path, "data\\a.txt");
  EXPECT_EQ(manifest.files[0].md5, kDigest);
  EXPECT_EQ(manifest.files[0].size, 1u);
  EXPECT_EQ(manifest.files[1].path, "Game Data\\readme.txt");
  EXPECT_EQ(manifest.files[1].md5, "9e107d9d372bb6826bd81d3542a419d6");
  EXPECT_EQ(manifest.files[1].size, 43u);
  EXPECT_EQ(manifest.removeList, std::vector<std::string>{"old\\stale.bin"});
  EXPECT_EQ(manifest.pruneList, std::vector<std::string>{"data"});
}

TEST(ParseManifestTest, ValidityNeedsAVersionLine) {
  struct Case {
    const char* text;
    bool valid;
    int version;
  };
  const Case cases[] = {
      {"", false, 0},
      {"file 0cc175b9c0f1b6a831c399e269772661 1 a\n", false, 0},
      {"Version 5\n", false, 0},
      {"VERSION 5\nversion 6\n", true, 6},
      {"version 3\nversion 9\n", true, 9},    // the last one wins
      {"version\n", true, 0},                 // nothing follows: still valid
      {"version 7\nversion\n", true, 7},      // nothing follows: value kept
      {"version 7\nversion abc\n", true, 0},  // not a number: 0
      {"version   -12xyz\n", true, -12},      // leading digits with sign
      {"version +8\n", true, 8},
      {"version 99999999999\n", true, 2147483647},  // out of range: the limit
      {"version -99999999999\n", true, -2147483647 - 1},
      {" version 4\n", true, 4},  // blanks before the keyword
      {"\tversion\t5\r\n", true, 5},
      {"# version 5\n", false, 0},  // a comment
      {" #version 5\n", false, 0},  // keyword "#version" is unknown
      {"versions 5\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool valid = !c.valid;
    const PatchManifest manifest = Parse(c.text, &valid);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(manifest.version, c.version);
  }
}

TEST(ParseManifestTest, MaintenanceIsAnyNonZeroInteger) {
  struct Case {
    const char* line;
    bool maintenance;
  };
  const Case cases[] = {
      {"maintenance 0", false}, {"maintenance 1", true},   {"maintenance -3", true},
      {"maintenance x", false}, {"maintenance", false},    {"maintenance 2abc", true},
      {"Maintenance 1", false}, {"maintenance 00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse(std::string("version 1\n") + c.line + "\n").maintenance, c.maintenance);
  }
}

TEST(ParseManifestTest, FileLines) {
  struct Case {
    std::string line;
    bool kept;
    std::string path;
    std::uint64_t size;
  };
  const std::string d = kDigest;
  const Case cases[] = {
      {"file " + d + " 5 a.txt", true, "a.txt", 5},
      {"file " + d + " 5 a/./b", true, "a\\.\\b", 5},  // "." only matters for prune folders
      {"file " + d + " 5 dir/sub\\x.bin", true, "dir\\sub\\x.bin", 5},
      {"file " + d + "\t5\tname with  blanks  ", true, "name with  blanks  ", 5},
      {"file " + d + " 5   \t lead", true, "lead", 5},
      {"file " + d + " 0 empty.bin", true, "empty.bin", 0},
      {"file " + d + " 18446744073709551615 big", true, "big", 18446744073709551615ull},
      {"file " + d + " -1 wrapped", true, "wrapped", 18446744073709551615ull},
      {"file " + d + " 12abc rest", true, "abc rest", 12},
      {"file " + d + " 18446744073709551616 overflow", false, "", 0},
      {"file " + d + " x a.txt", false, "", 0},
      {"file " + d + " 5", false, "", 0},
      {"file " + d + " 5   ", false, "", 0},
      {"file " + d, false, "", 0},
      {"file", false, "", 0},
      {"file " + d.substr(1) + " 5 a.txt", false, "", 0},  // 31 characters
      {"file " + d + "0 5 a.txt", false, "", 0},           // 33 characters
      {"file ../evil.dll", false, "", 0},
      {"file " + d + " 5 ../evil.dll", false, "", 0},
      {"file " + d + " 5 a/../../evil.dll", false, "", 0},
      {"file " + d + " 5 a\\..", false, "", 0},
      {"file " + d + " 5 C:\\x", false, "", 0},
      {"file " + d + " 5 /abs", false, "", 0},
      {"file " + d + " 5 \\abs", false, "", 0},
      {"file " + d + " 5 ..x\\y..", true, "..x\\y..", 5},
      {"file " + d + " 5 " + std::string("a\0..", 4), false, "", 0},  // NUL would hide a ".."
      // A lone CR stays part of the line, and no path may hold a control byte:
      // it would reach terminals and reports raw, and no Windows name holds one.
      {"file " + d + " 5 a\rb", false, "", 0},
      {"file " + d + " 5 a\x1b]0;owned\x07.bin", false, "", 0},
      {"file " + d + " 5 tab\there", false, "", 0},
      {"file " + d + " 5 del\x7f", false, "", 0},
      {"file " + d + " 5 caf\xc3\xa9.txt", true, "caf\xc3\xa9.txt", 5},
      // Paths that name a folder, not a file.
      {"file " + d + " 5 .", false, "", 0},
      {"file " + d + " 5 Data/.", false, "", 0},
      {"file " + d + " 5 Data\\.", false, "", 0},
      {"file " + d + " 5 Data/", false, "", 0},
      {"file " + d + " 5 Data\\sub\\", false, "", 0},
      {"file " + d + " 5 Data/.x", true, "Data\\.x", 5},
      {"file " + d + " 5 Data/x.", true, "Data\\x.", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PatchManifest manifest = Parse("version 1\n" + c.line + "\n");
    ASSERT_EQ(manifest.files.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    EXPECT_EQ(manifest.files[0].path, c.path);
    EXPECT_EQ(manifest.files[0].size, c.size);
  }
}

TEST(ParseManifestTest, DigestIsLowerCasedButNotValidated) {
  const PatchManifest manifest = Parse("version 1\nfile ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ 1 a\n");
  ASSERT_EQ(manifest.files.size(), 1u);
  EXPECT_EQ(manifest.files[0].md5, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
}

TEST(ParseManifestTest, RemoveLines) {
  struct Case {
    std::string line;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"remove old/stale.bin", {"old\\stale.bin"}},
      {"remove   old.bin  \t\v\f", {"old.bin"}},  // trailing white space trimmed
      {"remove \t  name with blank.txt", {"name with blank.txt"}},
      {"remove", {}},
      {"remove    ", {}},
      {"remove ../x", {}},
      {"remove a\\..\\..\\x", {}},
      {"remove C:\\Windows\\x", {}},
      {"remove /etc/passwd", {}},
      {"remove \\x", {}},
      {"remove a/./b", {"a\\.\\b"}},
      {"remove .", {}},
      {"remove Data\\.", {}},
      {"remove old/", {}},
      {"remove old\\  ", {}},
      {"remove a\rresult ok", {}},
      {"remove esc\x1b[2J", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse("version 1\n" + c.line + "\n").removeList, c.stored);
  }
}

TEST(ParseManifestTest, PruneLines) {
  struct Case {
    std::string line;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"prune data/", {"data"}},
      {"prune data//", {"data"}},
      {"prune  \tdata\\sub\\ \t", {"data\\sub"}},
      {"prune data/sub", {"data\\sub"}},
      {"prune .", {}},
      {"prune ./", {}},
      {"prune a/./b", {}},
      {"prune ./a", {}},
      {"prune a/.", {}},
      {"prune ..", {}},
      {"prune a/../b", {}},
      {"prune /data/", {}},
      {"prune C:/x", {}},
      {"prune", {}},
      {"prune  //\\ ", {}},
      {"prune .hidden", {".hidden"}},
      {"prune da\x1bta", {}},
      {"prune da\x7fta", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Parse("version 1\n" + c.line + "\n").pruneList, c.stored);
  }
}

TEST(ParseManifestTest, LineEndsAndUnknownLines) {
  const std::string lf =
      "version 2\nfile 0cc175b9c0f1b6a831c399e269772661 1 a\n\nunknown stuff\nprune d\n";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const PatchManifest a = Parse(lf);
  const PatchManifest b = Parse(crlf);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(FilePaths(a), FilePaths(b));
  EXPECT_EQ(FilePaths(a), std::vector<std::string>{"a"});
  EXPECT_EQ(a.pruneList, b.pruneList);

  // No final line end, and a final CR without LF.
  EXPECT_EQ(FilePaths(Parse("version 2\nfile 0cc175b9c0f1b6a831c399e269772661 1 last")),
            std::vector<std::string>{"last"});
  EXPECT_EQ(FilePaths(Parse("version 2\nfile 0cc175b9c0f1b6a831c399e269772661 1 last\r")),
            std::vector<std::string>{"last"});
}

TEST(ParseManifestTest, AppendsToWhatTheRecordHolds) {
  PatchManifest manifest;
  manifest.version = 5;
  manifest.pruneList.push_back("kept");
  EXPECT_FALSE(ParseManifest("prune more\n", &manifest));
  EXPECT_EQ(manifest.version, 5);
  EXPECT_EQ(manifest.pruneList, (std::vector<std::string>{"kept", "more"}));
}

TEST(FindConflictingPathTest, NamesTheEntryTheListContradicts) {
  const std::string a = "0cc175b9c0f1b6a831c399e269772661";
  const std::string b = "92eb5ffee6ae2fec3ad71c777531578f";
  const struct {
    const char* name;
    std::vector<ManifestFile> files;
    const char* conflict;
  } cases[] = {
      {"distinct paths", {{"x", a, 1}, {"y", b, 1}}, ""},
      {"the same entry twice", {{"x", a, 1}, {"X", a, 1}}, ""},
      {"another digest", {{"data\\x", a, 1}, {"Data\\X", b, 1}}, "Data\\X"},
      {"another size", {{"x", a, 1}, {"x", a, 2}}, "x"},
      {"a file and its part", {{"Launcher", a, 1}, {"Launcher.part", b, 1}}, "Launcher.part"},
      {"the part first, other case", {{"data\\A.PART", a, 1}, {"data\\a", b, 1}}, "data\\A.PART"},
      {"a part alone", {{"x.part", a, 1}}, ""},
      {"a part of a part", {{"x.part.part", a, 1}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindConflictingPath(c.files), c.conflict);
  }
}

TEST(ParseManifestTest, ByteOrderMarkIsNotSkipped) {
  bool valid = true;
  Parse("\xEF\xBB\xBFversion 3\n", &valid);
  EXPECT_FALSE(valid);
}

}  // namespace
}  // namespace miren
