/*
 * Writes files to a temporary directory, runs the line reader over them and compares delivered
 * text, line numbers, warnings and error messages. The fixture's ReadFile opens the contents with
 * a 4096-byte buffer and passes the reader to ReadAll, which drains it and checks what a read past
 * the end gives. Warnings gather in a fixture member across calls, so a test that counts them per
 * case has to clear it first. Encrypted and packed inputs must give the same lines as their plain
 * text. Tests of refused files, small caller buffers and rewinding drive CStringFile directly.
 */
#include "gamefiles/string_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamefiles/container_fixtures.h"
#include "gamefiles/text_file_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zstd_frames.h"

namespace miren {
namespace {

struct Line {
  std::string text;
  std::uint32_t number;
  bool operator==(const Line& other) const { return text == other.text && number == other.number; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Line.
// The byte count exposes differences that do not show in print, such as a zero byte.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{" << line.number << ", \"" << line.text << "\" (" << line.text.size()
             << " bytes)}";
}

// Every over-long-line warning of the files it reads.
class StringFileTest : public ::testing::Test {
 protected:
  // Works on an open reader from wherever it stands, so it also serves after a Rewind.
  std::vector<Line> ReadAll(CStringFile* file) {
    std::vector<Line> lines;
    // Starts non-empty so that the check after the loop proves the call that returns 0 clears the
    // string.
    std::string text = "stale";
    while (std::uint32_t number = file->GetNextLine(&text)) {
      lines.push_back({text, number});
      // Keeps a reader that fails to report its end from looping until memory runs out.
      if (lines.size() > 10000) break;
    }
    EXPECT_EQ(text, "");
    EXPECT_EQ(file->GetNextLine(&text), 0u) << "reading past the end";
    return lines;
  }

  // Each call replaces the directory. The new one outlives the call, so a test can still compare
  // Path() with the warnings afterwards.
  std::vector<Line> ReadFile(const std::string& contents, bool encrypted = false) {
    dir_ = std::make_unique<testing::ScopedTempDir>();
    testing::WriteTestFile(dir_->path(), "file.txt", contents);
    CStringFile file(4096, Collect());
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(file.Open(Path(), encrypted));
    return ReadAll(&file);
  }

  // The sink captures the fixture, so a reader holding it must not be used after the test ends.
  WarningSink Collect() {
    return [this](const std::string& warning) { warnings_.push_back(warning); };
  }

  // Needs dir_ to be set, by ReadFile or by the test itself; it is null at the start of a test.
  std::string Path() const { return dir_->Native("file.txt"); }

  std::unique_ptr<testing::ScopedTempDir> dir_;
  std::vector<std::string> warnings_;
};

TEST_F(StringFileTest, LineBreaksAndEmptyLines) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Line> lines;
  };
  // A number goes up when a break ends collected text, and when two adjacent break bytes come
  // before any text. In "a\r\n\r\nb" the first call returns 1 and stops on the first LF; the next
  // call takes that LF with the following CR as an empty line (2), skips the last LF and reads b.
  // The file then ends without a break, so b keeps number 2. In "a\n\rb" only one break byte is
  // left after a, nothing is counted, and b shares number 1.
  const Case cases[] = {
      {"CR LF, then an empty line", "a\r\n\r\nb", {{"a", 1}, {"b", 2}}},
      {"CR LF", "a\r\nb\r\n", {{"a", 1}, {"b", 2}}},
      {"LF CR", "a\n\rb", {{"a", 1}, {"b", 1}}},
      {"CR CR", "a\r\rb", {{"a", 1}, {"b", 1}}},
      {"LF LF", "a\n\nb", {{"a", 1}, {"b", 1}}},
      {"lone CR", "a\rb\rc", {{"a", 1}, {"b", 2}, {"c", 2}}},
      {"lone LF", "a\nb\n", {{"a", 1}, {"b", 2}}},
      {"no final line end", "first\r\nlast", {{"first", 1}, {"last", 1}}},
      {"only a last line", "x", {{"x", 1}}},
      {"several empty lines", "\r\n\r\n\r\na\r\n\r\n\r\n\r\nb", {{"a", 4}, {"b", 7}}},
      {"blanks are text", "  \r\n\t\r\nx", {{"  ", 1}, {"\t", 2}, {"x", 2}}},
      {"empty file", "", {}},
      {"only line breaks", "\r\n\n\r\r", {}},
      {"zero byte inside a line", std::string("ab\0cd\r\nef", 9), {{"ab", 1}, {"ef", 1}}},
      // A zero first byte hides the line breaks: everything up to the end
      // becomes one line, which reads as empty.
      {"zero byte first", std::string("\0ab\r\ncd\r\nef", 11), {{"", 2}}},
      {"zero padding after the text", std::string("a\r\nb\0\0\0\0", 8), {{"a", 1}, {"b", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFile(c.contents), c.lines);
  }
  // The list is not cleared between cases, so this covers all of them.
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(StringFileTest, OverLongLinesAreSplitWithAWarning) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<size_t> lengths;
    int warnings;
  };
  const std::string x4094(4094, 'x');
  const std::string x4095(4095, 'x');
  // With 4096 bytes of buffer a line holds at most 4095. The cut happens only when another byte is
  // waiting, even if it is a break: 4095 bytes then CR LF warn, 4095 bytes at the end of the file
  // do not. 9000 bytes give 4095 + 4095 + 810, with a warning for each of the two cuts.
  const Case cases[] = {
      {"4094 bytes", x4094 + "\r\nend", {4094, 3}, 0},
      {"4095 bytes at the end of the file", x4095, {4095}, 0},
      {"4095 bytes, then CR LF", x4095 + "\r\nend", {4095, 3}, 1},
      // Exactly one full buffer whose only line has no number yet.
      {"a line break, then 4095 bytes to the end", "\n" + x4095, {4095}, 0},
      {"5000 bytes", std::string(5000, 'x') + "\r\nend", {4095, 905, 3}, 1},
      {"9000 bytes", std::string(9000, 'x'), {4095, 4095, 810}, 2},
      {"long line across a buffer edge",
       std::string(3000, 'a') + "\r\n" + std::string(5000, 'b'),
       {3000, 4095, 905},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings_.clear();
    std::vector<size_t> lengths;
    for (const Line& line : ReadFile(c.contents)) lengths.push_back(line.text.size());
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(static_cast<int>(warnings_.size()), c.warnings);
  }
}

TEST_F(StringFileTest, WarningNamesTheFileTheLineAndTheLimit) {
  const std::vector<Line> lines =
      ReadFile("short\r\n" + std::string(4095, 'y') + "\r\n" + std::string(4200, 'z'));
  // The lines are short, the 4095 y, then the z split into 4095 and 105.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].number, 2u);
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_EQ(warnings_[0], "CStringFile::m_pBuffer Not enough. File:" + Path() +
                              ", Line:2(Over Char Number:4096)");
  // The cut line's break is read as an empty line of its own and counted.
  EXPECT_EQ(warnings_[1], "CStringFile::m_pBuffer Not enough. File:" + Path() +
                              ", Line:4(Over Char Number:4096)");
}

// The warning is formatted into 260 bytes, terminator included, so 259 characters remain. The
// folder and file names alone take 265, which pushes the line number off the end.
TEST_F(StringFileTest, WarningTextIsCutToFit) {
  testing::ScopedTempDir dir;
  const std::string name = std::string(200, 'n') + ".ini";
  testing::MakeFolder(dir.path(), std::string(60, 'd'));
  const std::string relative = std::string(60, 'd') + "/" + name;
  testing::WriteTestFile(dir.path(), relative, std::string(5000, 'x'));
  CStringFile file(4096, Collect());
  ASSERT_TRUE(file.Open(dir.Native(relative), false));
  ReadAll(&file);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].size(), 259u);
  EXPECT_EQ(warnings_[0],
            ("CStringFile::m_pBuffer Not enough. File:" + dir.Native(relative).substr(0, 259))
                .substr(0, 259));
}

TEST_F(StringFileTest, ReadLineFillsTheCallersBuffer) {
  dir_ = std::make_unique<testing::ScopedTempDir>();
  testing::WriteTestFile(dir_->path(), "file.txt", "abcdef\r\ngh");
  CStringFile file(4096, Collect());
  ASSERT_TRUE(file.Open(Path(), false));
  char small[4];
  EXPECT_EQ(file.ReadLine(small, sizeof small), 1u);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(file.SkipLine(), 2u);  // the rest of the cut line
  char buffer[16];
  EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 2u);
  EXPECT_STREQ(buffer, "gh");
  // The size is refused before anything is read, so the next call still meets the end of the file.
  EXPECT_EQ(file.ReadLine(buffer, 1), 0u) << "a buffer without room for a byte";
  EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), 0u);
  EXPECT_EQ(warnings_.size(), 1u);
}

TEST_F(StringFileTest, EncryptedFilesOfEveryVersion) {
  std::string text;
  for (int i = 0; i < 700; ++i)
    text += "key" + std::to_string(i) + " = value " + std::to_string(i * 7) + "\r\n";
  text += "last";  // ends mid-block: zero padding follows it
  std::vector<Line> plain = ReadFile(text);
  // Guards the comparisons below against two equally short results. The text is several times the
  // buffer size, so decryption also has to carry on across refills.
  ASSERT_EQ(plain.size(), 701u);
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    EXPECT_EQ(ReadFile(testing::MakeEncryptedTextFile(version, text), true), plain);
  }
}

TEST_F(StringFileTest, EncryptedFileWithABadVersionDoesNotOpen) {
  struct Case {
    const char* name;
    std::string contents;
  };
  // Only the four header bytes are bad in the version cases; the body uses a valid key because the
  // builder indexes its key table by version. The last two are too short to hold a version.
  const Case cases[] = {
      {"version 0", testing::MakeEncryptedTextFile(1, "a=b", 0)},
      {"version 6", testing::MakeEncryptedTextFile(5, "a=b", 6)},
      {"version -1", testing::MakeEncryptedTextFile(1, "a=b", -1)},
      {"version 2^31 - 1", testing::MakeEncryptedTextFile(1, "a=b", 0x7fffffff)},
      {"plain text", "[A]\r\nx=1"},
      {"empty", ""},
      {"three bytes", std::string("\x01\x00\x00", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    testing::WriteTestFile(dir.path(), "file.txt", c.contents);
    CStringFile file(4096);
    std::string error;
    EXPECT_FALSE(file.Open(dir.Native("file.txt"), true, &error));
    EXPECT_EQ(error,
              dir.Native("file.txt") + " does not begin with an encryption version from 1 to 5");
    // A refused version leaves the file open but without a key, and reading must still deliver
    // nothing.
    std::string text = "stale";
    EXPECT_EQ(file.GetNextLine(&text), 0u);
    EXPECT_EQ(text, "");
  }
}

TEST_F(StringFileTest, EncryptedFileWithATruncatedBlockReadsWhatItCan) {
  // The first line lies in the two whole blocks; the cut third block
  // decrypts to noise, which must not break anything.
  std::string contents =
      testing::MakeEncryptedTextFile(2, std::string(20, 'a') + "\r\n" + std::string(30, 'b'));
  // The 52 bytes of text are padded to 64, so 59 remain after the cut. The first 48 decrypt
  // properly: line one, its CR LF and 26 of the b's.
  contents.resize(contents.size() - 5);
  const std::vector<Line> lines = ReadFile(contents, true);
  // Only a lower bound, since the noise may itself contain line breaks.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Line{std::string(20, 'a'), 1}));
  EXPECT_EQ(lines[1].text.substr(0, 10), std::string(10, 'b'));
}

TEST_F(StringFileTest, PackedFilesReadLikeTheirContent) {
  const std::string text = "[A]\r\n\r\nx = 1\r\ny=2";
  const std::vector<Line> expected = {{"[A]", 1}, {"x = 1", 3}, {"y=2", 3}};
  // Encryption lies inside the container: Open unpacks first, then reads the version from the
  // unpacked bytes.
  const std::string encrypted = testing::MakeEncryptedTextFile(3, text);
  struct Case {
    const char* name;
    std::string contents;
    bool encrypted;
  };
  const Case cases[] = {
      {"stored plain text", testing::MakeStoredContainer(text), false},
      {"compressed plain text",
       testing::MakeContainer("QZT2", static_cast<std::uint32_t>(text.size()),
                              testing::CompressZstdFrame(text)),
       false},
      {"stored encrypted text", testing::MakeStoredContainer(encrypted), true},
      {"compressed encrypted text",
       testing::MakeContainer("QZT2", static_cast<std::uint32_t>(encrypted.size()),
                              testing::CompressZstdFrame(encrypted)),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFile(c.contents, c.encrypted), expected);
  }
}

TEST_F(StringFileTest, PackedFilesThatCannotBeReadDoNotOpen) {
  const std::string text = "x=1";
  struct Case {
    const char* name;
    std::string contents;
    bool encrypted;
    const char* error;  // after the path
  };
  // The first container declares 7 bytes but holds 3, so unpacking fails. The other two unpack and
  // are refused at the version check, which reads from memory.
  const Case cases[] = {
      {"wrong length", testing::MakeContainer("QZT1", 7, text), false,
       " is a damaged packed container"},
      {"plain content opened as encrypted", testing::MakeStoredContainer(text), true,
       " does not begin with an encryption version from 1 to 5"},
      {"empty content opened as encrypted", testing::MakeContainer("QZT1", 0, ""), true,
       " does not begin with an encryption version from 1 to 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    testing::WriteTestFile(dir.path(), "file.txt", c.contents);
    CStringFile file(4096);
    std::string error;
    EXPECT_FALSE(file.Open(dir.Native("file.txt"), c.encrypted, &error));
    EXPECT_EQ(error, dir.Native("file.txt") + c.error);
    std::string line;
    EXPECT_EQ(file.GetNextLine(&line), 0u);
  }
}

TEST_F(StringFileTest, MissingFileClosedFileAndRewind) {
  testing::ScopedTempDir dir;
  // One reader serves the whole test, so state left by a refused or earlier file would show up in
  // the later cases.
  CStringFile file(4096);
  std::string line;
  std::string error;
  EXPECT_FALSE(file.Open(dir.Native("missing.txt"), false, &error));
  EXPECT_EQ(error, "cannot read " + dir.Native("missing.txt"));
  EXPECT_EQ(file.GetNextLine(&line), 0u);
  testing::MakeFolder(dir.path(), "folder.txt");
  EXPECT_FALSE(file.Open(dir.Native("folder.txt"), false));
  // A named pipe or an endless device is refused without blocking.
  testing::MakeNamedPipe(dir.Native("pipe.txt"));
  EXPECT_FALSE(file.Open(dir.Native("pipe.txt"), false));
  EXPECT_FALSE(file.Open(dir.Native("pipe.txt"), true));
  EXPECT_FALSE(file.Open("/dev/zero", false));

  struct Case {
    const char* name;
    std::string contents;
    bool encrypted;
  };
  const Case cases[] = {
      {"plain", "one\r\ntwo", false},
      {"encrypted", testing::MakeEncryptedTextFile(4, "one\r\ntwo"), true},
      {"packed", testing::MakeStoredContainer("one\r\ntwo"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteTestFile(dir.path(), "file.txt", c.contents);
    ASSERT_TRUE(file.Open(dir.Native("file.txt"), c.encrypted));
    EXPECT_EQ(file.GetNextLine(&line), 1u);
    EXPECT_EQ(line, "one");
    // Rewinding after one line must drop the buffered rest and restart the numbering. For the
    // encrypted case it must also return to byte 4, behind the version, or the blocks would be
    // decrypted out of step.
    file.Rewind();
    EXPECT_EQ(ReadAll(&file), (std::vector<Line>{{"one", 1}, {"two", 1}}));
    file.Close();
    EXPECT_EQ(file.GetNextLine(&line), 0u);
  }
}

}  // namespace
}  // namespace miren
