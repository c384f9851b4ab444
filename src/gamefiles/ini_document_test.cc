#include "gamefiles/ini_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/build_settings.h"
#include "gamefiles/container_fixtures.h"
#include "gamefiles/text_file_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zstd_frames.h"

namespace miren {
namespace {

using Lines = std::vector<std::string>;

// Puts CR LF between the lines and none after the last, which is also the form Save is expected to
// write. An empty list gives an empty text.
std::string Join(const Lines& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

class IniDocumentTest : public ::testing::Test {
 protected:
  // Writes `contents` as the test's file and loads it.
  CIniDocument LoadText(const std::string& contents) {
    testing::WriteTestFile(dir_.path(), "test.ini", contents);
    CIniDocument document;
    EXPECT_TRUE(document.Load(Path(), {}));
    return document;
  }
  CIniDocument LoadLines(const Lines& lines) { return LoadText(Join(lines)); }

  std::string Path() const { return dir_.Native("test.ini"); }
  std::string Saved() const { return testing::ReadTestFile(Path()); }

  testing::ScopedTempDir dir_;
};

// Section and key names match without regard to case. Blanks around keys and values are trimmed,
// but blanks inside the brackets belong to the section name, so "[ Patch ]" is found as " Patch "
// and not as "Patch". A semicolon has no special meaning for an entry: "Scale = 5 ; note" keeps
// the note in its value, and ";k = commented" is an entry whose key is ";k". Lines above the first
// header cannot be reached, not even through an empty section name, while "[]" is a real section
// with that name.
TEST_F(IniDocumentTest, ReadsValuesAsTheyAreWritten) {
  CIniDocument document = LoadLines({
      "top = above every section",
      "[launcher]",
      "URL=x",
      "  Spaced\t =\t padded value  ",
      "empty =",
      "Url2 = a=b",
      "Scale = 5 ; note",
      ";k = commented",
      "=no key",
      "[ Patch ]",
      "inner = 1",
      "[A] ; main",
      "fake = 2",
      "[]",
      "nameless = 3",
      "[Dup]",
      "first = 1",
      "[dup]",
      "first = 2",
      "second = 2",
  });
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"Launcher", "Url", "x"},
      {"LAUNCHER", "spaced", "padded value"},
      {"Launcher", "empty", ""},
      {"Launcher", "Url2", "a=b"},
      {"Launcher", "Scale", "5 ; note"},
      {"Launcher", "k", "default"},
      {"Launcher", ";k", "commented"},
      {"Launcher", "", "default"},
      {"Launcher", "top", "default"},
      {"", "top", "default"},
      {"Patch", "inner", "default"},
      {" Patch ", "inner", "1"},
      {" Patch ", "fake", "2"},  // "[A] ; main" is no header: still in " Patch "
      {"A", "fake", "default"},
      {"", "nameless", "3"},
      {"Dup", "first", "1"},
      {"Dup", "second", "default"},  // a later section of the same name is not searched
      {"Missing", "x", "default"},
  };
  // A wrong lookup shows up as "default", which no line of the file holds as its value.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(document.GetString(c.section, c.key, "default"), c.expected);
  }
}

// Conversion takes the leading number and stops at the first character that does not fit: "12abc"
// gives 12, "0x10" gives 0 because it stops at the x, and "- 3" gives 0 because the sign must
// touch the digits. Results are held within 32 bits, so 2147483648 becomes 2147483647. Text
// without a number is 0, not the default.
TEST_F(IniDocumentTest, ConvertsIntegersAsAtolDoes) {
  struct Case {
    const char* value;
    std::int32_t expected;
  };
  // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
  // literal before the minus sign is applied.
  const Case cases[] = {
      {"", 7},
      {"12abc", 12},
      {"abc", 0},
      {"-5", -5},
      {"+3", 3},
      {"0x10", 0},
      {"- 3", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"\v 42", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CIniDocument document = LoadLines({"[S]", std::string("k = ") + c.value});
    EXPECT_EQ(document.GetInt("S", "k", 7), c.expected);
  }
  // A section that exists but lacks the key falls back to the default.
  CIniDocument document = LoadLines({"[S]"});
  EXPECT_EQ(document.GetInt("S", "missing", 7), 7);
}

TEST_F(IniDocumentTest, FindKeyReportsWhereANewKeyBelongs) {
  CIniDocument document = LoadLines(
      {"[A]", "x=1", "; trailing note", "   ", "[B]", "[C]", "; only a note", "[D]", "z=1"});
  struct Case {
    const char* section;
    const char* key;
    int index;
    int insertAt;
  };
  const Case cases[] = {
      {"A", "x", 1, 2},  {"A", "y", -1, 2}, {"B", "y", -1, 5},
      {"C", "y", -1, 6}, {"D", "z", 8, 9},  {"E", "x", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // A start value that FindKey has no reason to report tells an untouched result apart from a
    // reported -1.
    int insertAt = -99;
    EXPECT_EQ(document.FindKey(c.section, c.key, &insertAt), c.index);
    EXPECT_EQ(insertAt, c.insertAt);
  }
}

// The split is at the first equals sign, so "Url = a=b" keeps "a=b" as its value. An equals sign
// as the very first character is refused, and this is decided before trimming: "=x" fails, while "
// =x" succeeds with a key that is empty once its blank is trimmed.
TEST_F(IniDocumentTest, SplitKeyValue) {
  struct Case {
    const char* line;
    bool ok;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"a=b", true, "a", "b"},
      {" \tKey \t= \tvalue x\t ", true, "Key", "value x"},
      {"Url = a=b", true, "Url", "a=b"},
      {"k=", true, "k", ""},
      {" =x", true, "", "x"},
      {"=x", false, "", ""},
      {"no equals", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string key = "";
    std::string value = "";
    EXPECT_EQ(CIniDocument::SplitKeyValue(c.line, &key, &value), c.ok);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, c.value);
  }
}

// Changing a value keeps the line up to and including the equals sign and replaces the rest by one
// blank and the new value, so "Key=1" turns into "Key= 7" and its spelling and indent survive. A
// new key is written as "y = 2" at the place FindKey reports. A new section is appended as a
// header, the entry and a line with a lone semicolon. Names and values go in untrimmed, which is
// where the doubled blanks in " K  =  v " come from.
TEST_F(IniDocumentTest, WritesChangeOneLineOrAddTheFewestLines) {
  struct Case {
    const char* name;
    Lines before;
    const char* section;
    const char* key;
    const char* value;
    Lines after;
  };
  const Case cases[] = {
      {"existing key keeps its spelling", {"[A]", "Key=1"}, "a", "KEY", "7", {"[A]", "Key= 7"}},
      {"old value and comment are dropped",
       {"[A]", "  Key = 1 ; x"},
       "A",
       "Key",
       "7",
       {"[A]", "  Key = 7"}},
      {"value with an equals sign", {"[A]", "Url = a=b"}, "A", "url", "c", {"[A]", "Url = c"}},
      {"new key after the last entry, above trailing notes",
       {"[A]", "x = 1", "; note"},
       "A",
       "y",
       "2",
       {"[A]", "x = 1", "y = 2", "; note"}},
      {"only the first section of a name",
       {"[A]", "x=1", "[B]", "[A]", "y=2"},
       "A",
       "y",
       "3",
       {"[A]", "x=1", "y = 3", "[B]", "[A]", "y=2"}},
      {"empty section", {"[A]", "[B]"}, "A", "k", "v", {"[A]", "k = v", "[B]"}},
      {"new section at the end",
       {"[A]", "x=1"},
       "New",
       "k",
       "-5",
       {"[A]", "x=1", "[New]", "k = -5", ";"}},
      {"written exactly as given", {}, " S ", " K ", " v ", {"[ S ]", " K  =  v ", ";"}},
      {"key above every section is not the section's",
       {"k=1", "[A]"},
       "A",
       "k",
       "2",
       {"k=1", "[A]", "k = 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIniDocument document = LoadLines(c.before);
    document.SetString(c.section, c.key, c.value);
    // Comparing the whole list also proves that no other line was moved or rewritten.
    EXPECT_EQ(document.lines(), c.after);
    // Keys are compared trimmed, so a key written with blanks is not found again.
    const bool blankKey = c.key[0] == ' ';
    EXPECT_EQ(document.GetString(c.section, c.key, "none"), blankKey ? "none" : c.value);
  }
}

TEST_F(IniDocumentTest, SaveWritesTheLinesWithCrLfBetweenThem) {
  CIniDocument document = LoadText("[A]\r\n\r\nx = 1\n\n   \r\n; note\r\n");
  document.SetInt("New", "k", -5);
  ASSERT_TRUE(document.Save());
  // Blank lines are gone, the line of spaces stays, no line end at the end.
  EXPECT_EQ(Saved(), "[A]\r\nx = 1\r\n   \r\n; note\r\n[New]\r\nk = -5\r\n;");
  EXPECT_EQ(testing::ListTreeFiles(dir_.path()), Lines{"test.ini"});

  CIniDocument reloaded;
  ASSERT_TRUE(reloaded.Load(Path(), {}));
  EXPECT_EQ(reloaded.lines(), document.lines());
}

TEST_F(IniDocumentTest, AByteOrderMarkIsSkippedAndWrittenBack) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string contents;
    std::string saved;  // after setting Url to u
  } cases[] = {
      {"before the header", bom + "[Patch]\r\nUrl = x\r\n", bom + "[Patch]\r\nUrl = u"},
      {"on a line of its own", bom + "\r\n[Patch]\r\nUrl = x", bom + "[Patch]\r\nUrl = u"},
      {"none", "[Patch]\r\nUrl = x", "[Patch]\r\nUrl = u"},
      {"only in the middle", "[Patch]\r\n" + bom + "Url = x",
       "[Patch]\r\n" + bom + "Url = x\r\nUrl = u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CIniDocument document = LoadText(c.contents);
    EXPECT_EQ(document.lines().front(), "[Patch]");
    document.SetString("Patch", "Url", "u");
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(Saved(), c.saved);
  }
  CIniDocument document = LoadText(bom + "[Patch]\r\nUrl = http://h/\r\n");
  EXPECT_EQ(document.GetString("Patch", "Url", ""), "http://h/");
}

// A document that was loaded but has no lines can still be saved, unlike one whose Load failed.
TEST_F(IniDocumentTest, EmptyDocumentSavesAnEmptyFile) {
  CIniDocument document = LoadText("\r\n\r\n");
  EXPECT_TRUE(document.lines().empty());
  ASSERT_TRUE(document.Save());
  EXPECT_EQ(Saved(), "");
}

TEST_F(IniDocumentTest, NothingLoadedMeansDefaultsAndNoSave) {
  CIniDocument document;
  EXPECT_FALSE(document.Load(dir_.Native("missing.ini"), {}));
  EXPECT_EQ(document.GetString("A", "x", "d"), "d");
  EXPECT_EQ(document.GetInt("A", "x", 4), 4);
  document.SetString("A", "x", "1");
  EXPECT_EQ(document.GetString("A", "x", "d"), "1");
  EXPECT_FALSE(document.Save());
  EXPECT_FALSE(testing::PathExists(dir_.Native("missing.ini")));

  // A failed Load after a good one forgets the old lines and refuses to save.
  testing::WriteTestFile(dir_.path(), "bad.ini", testing::MakeContainer("QZT1", 3, "x"));
  CIniDocument reused = LoadLines({"[A]", "x=1"});
  std::string error;
  EXPECT_FALSE(reused.Load(dir_.Native("bad.ini"), {}, &error));
  EXPECT_EQ(error, dir_.Native("bad.ini") + " is a damaged packed container");
  EXPECT_TRUE(reused.lines().empty());
  EXPECT_FALSE(reused.Save(&error));
  EXPECT_EQ(error, "nothing was read from " + dir_.Native("bad.ini"));
  EXPECT_EQ(testing::ReadTestFile(dir_.Native("bad.ini")), testing::MakeContainer("QZT1", 3, "x"));
}

TEST_F(IniDocumentTest, FailedSaveKeepsTheOldFileAndTheLines) {
  CIniDocument document = LoadLines({"[A]", "x=1"});
  document.SetInt("A", "x", 2);

  testing::SetReadOnly(Path());
  std::string error;
  EXPECT_FALSE(document.Save(&error));
  EXPECT_TRUE(error.starts_with("cannot write " + Path() + ": ")) << error;
  EXPECT_EQ(Saved(), "[A]\r\nx=1");
  EXPECT_EQ(document.lines(), (Lines{"[A]", "x= 2"}));
  EXPECT_EQ(testing::ListTreeFiles(dir_.path()), Lines{"test.ini"});

  // The file became a folder: nothing can be written in its place.
  ASSERT_EQ(std::remove(Path().c_str()), 0);
  testing::MakeFolder(dir_.path(), "test.ini");
  EXPECT_FALSE(document.Save());
  EXPECT_EQ(document.GetInt("A", "x", 0), 2);
}

TEST_F(IniDocumentTest, EncryptedFilesAreWrittenBackAsVersionFive) {
  const std::string text = "[Game]\r\nName = Miren\r\n\r\nLevel=3";
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    CIniDocument document = LoadText(testing::MakeEncryptedTextFile(version, text));
    EXPECT_TRUE(document.encrypted());
    EXPECT_EQ(document.lines(), (Lines{"[Game]", "Name = Miren", "Level=3"}));
    document.SetInt("Game", "Level", 4);
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(Saved(), testing::MakeEncryptedTextFile(5, "[Game]\r\nName = Miren\r\nLevel= 4"));

    CIniDocument reloaded;
    ASSERT_TRUE(reloaded.Load(Path(), {}));
    EXPECT_TRUE(reloaded.encrypted());
    EXPECT_EQ(reloaded.GetInt("Game", "Level", 0), 4);
  }
}

TEST_F(IniDocumentTest, EncryptedEmptyDocumentIsTheVersionAlone) {
  CIniDocument document = LoadText(testing::MakeEncryptedTextFile(2, ""));
  EXPECT_TRUE(document.lines().empty());
  ASSERT_TRUE(document.Save());
  EXPECT_EQ(Saved(), std::string("\x05\x00\x00\x00", 4));
  CIniDocument reloaded;
  ASSERT_TRUE(reloaded.Load(Path(), {}));
  EXPECT_TRUE(reloaded.encrypted());
  EXPECT_TRUE(reloaded.lines().empty());
}

TEST_F(IniDocumentTest, FilesThatDoNotLoad) {
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"packed, damaged", testing::MakeContainer("QZT2", 10, "not a zstd frame")},
      {"packed, wrong length", testing::MakeContainer("QZT1", 1, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteTestFile(dir_.path(), "test.ini", c.contents);
    CIniDocument document;
    EXPECT_FALSE(document.Load(Path(), {}));
    EXPECT_FALSE(document.loaded());
    EXPECT_TRUE(document.lines().empty());
  }
  // A named pipe in place of the file is refused without blocking the load.
  ASSERT_EQ(std::remove(Path().c_str()), 0);
  testing::MakeNamedPipe(Path());
  CIniDocument document;
  EXPECT_FALSE(document.Load(Path(), {}));
  EXPECT_FALSE(document.loaded());
}

// The packed form is not restored on saving: after one Save the file is plain text, whichever of
// the two containers it came from.
TEST_F(IniDocumentTest, PackedFilesLoadAsPlainText) {
  const std::string text = "[A]\r\nx = 1";
  const std::string packed[] = {
      testing::MakeStoredContainer(text),
      testing::MakeContainer("QZT2", static_cast<std::uint32_t>(text.size()),
                             testing::CompressZstdFrame(text)),
  };
  for (const std::string& contents : packed) {
    CIniDocument document = LoadText(contents);
    EXPECT_FALSE(document.encrypted());
    EXPECT_EQ(document.GetInt("A", "x", 0), 1);
    document.SetInt("A", "x", 2);
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(Saved(), "[A]\r\nx = 2");
  }
}

TEST_F(IniDocumentTest, OverLongLinesBecomeSeveralLinesWithAWarning) {
  testing::WriteTestFile(dir_.path(), "test.ini", "[A]\r\nk=" + std::string(4998, 'v') + "\r\nn=1");
  std::vector<std::string> warnings;
  CIniDocument document;
  ASSERT_TRUE(document.Load(
      Path(), [&warnings](const std::string& warning) { warnings.push_back(warning); }));
  EXPECT_EQ(warnings, Lines{"CStringFile::m_pBuffer Not enough. File:" + Path() +
                            ", Line:2(Over Char Number:4096)"});
  ASSERT_EQ(document.lines().size(), 4u);
  EXPECT_EQ(document.lines()[1].size(), 4095u);
  EXPECT_EQ(document.lines()[2], std::string(905, 'v'));
  EXPECT_EQ(document.GetInt("A", "n", 0), 1);
}

// Interoperability with a standard AES tool: the encrypted form is plain
// AES-ECB with zero padding behind a 4-byte version.
class IniDocumentAesToolTest : public IniDocumentTest {
 protected:
  // Walks PATH folder by folder and takes the first that contains openssl. For "/usr/bin", find
  // reports no colon, so min turns the end into 8, the candidate is "/usr/bin/openssl", and the
  // next start of 9 ends the loop. An empty entry, as between two colons, has end equal to start
  // and is passed over.
  void SetUp() override {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    for (size_t start = 0; start <= folders.size();) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string candidate = folders.substr(start, end - start) + "/openssl";
      if (end > start && testing::PathExists(candidate)) {
        openssl_ = candidate;
        break;
      }
      start = end + 1;
    }
    if (openssl_.empty()) GTEST_SKIP() << "openssl is not installed";
  }

  // Input and output go through files because the data is binary. Padding is switched off in the
  // tool, so `in` must be whole 16-byte blocks when encrypting as well as decrypting, and the
  // result has the same size.
  std::string RunOpenssl(const std::string& cipher, const std::string& key, bool decrypt,
                         const std::string& in) {
    testing::WriteTestFile(dir_.path(), "aes.in", in);
    const std::string keyHex = testing::HexText(key);
    std::vector<std::string> argv = {openssl_, "enc",
                                     cipher,   "-K",
                                     keyHex,   "-nopad",
                                     "-in",    dir_.Native("aes.in"),
                                     "-out",   dir_.Native("aes.out")};
    if (decrypt) argv.push_back("-d");
    const testing::ProcessResult result = testing::RunProcess(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return testing::ReadTestFile(dir_.Native("aes.out"));
  }

  // The AES key the launcher makes from the key text of `version`, and the
  // tool's name of the cipher for its size.
  static std::string ToolKey(int version) {
    // Versions count from 1 and the array from 0. The text is used at its full length, so it must
    // be exactly as long as an AES key: nothing here repeats or cuts it as CRijndael::SetKey does.
    std::string key(build_settings::kTextFileKeys[version - 1]);
    if (version >= 5) {
      for (char& c : key) {
        c = static_cast<char>((static_cast<unsigned char>(c) ^ build_settings::kVersion5KeyMask) +
                              build_settings::kVersion5KeyAddend);
      }
    }
    return key;
  }
  static std::string ToolCipher(const std::string& key) {
    // A key of 16 bytes gives "-aes-128-ecb".
    return "-aes-" + std::to_string(key.size() * 8) + "-ecb";
  }

  std::string openssl_;
};

TEST_F(IniDocumentAesToolTest, ReadsAVersionOneFileMadeByTheTool) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "key" + std::to_string(i) + " = value " + std::to_string(i) + "\r\n";
  text += "[Tail]\r\nlast=1";
  // Fills up to a multiple of 16. The outer remainder matters for a text that already fits: 16 - 0
  // would add a whole block, and 16 % 16 makes that 0.
  std::string padded = text + std::string((16 - text.size() % 16) % 16, '\0');
  const std::string encrypted =
      RunOpenssl("-aes-128-ecb", std::string(build_settings::kTextFileKeys[0]), false, padded);
  ASSERT_EQ(encrypted.size(), padded.size());
  CIniDocument document = LoadText(std::string("\x01\x00\x00\x00", 4) + encrypted);
  // 400 entries, the "[Tail]" header and its one entry. The zero bytes of the padding must not
  // show up as a further line.
  ASSERT_EQ(document.lines().size(), 402u);
  EXPECT_EQ(document.lines()[0], "key0 = value 0");
  EXPECT_EQ(document.lines()[399], "key399 = value 399");
  EXPECT_EQ(document.GetInt("Tail", "last", 0), 1);
}

// Each version's key text, key length and (from version 5) key transform,
// checked against the tool rather than against our own cipher.
TEST_F(IniDocumentAesToolTest, ReadsEveryVersionMadeByTheTool) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "[S" + std::to_string(i) + "]\r\nk = " + std::to_string(i) + "\r\n";
  text += "tail=end";
  const std::string padded = text + std::string((16 - text.size() % 16) % 16, '\0');
  ASSERT_GT(padded.size(), 4096u);  // more than one of the reader's buffers
  // Version 1 has its own test above, so the loop starts at 2.
  for (int version = 2; version <= 5; ++version) {
    SCOPED_TRACE(version);
    const std::string key = ToolKey(version);
    const std::string encrypted = RunOpenssl(ToolCipher(key), key, false, padded);
    ASSERT_EQ(encrypted.size(), padded.size());
    std::string file("\0\0\0\0", 4);
    file[0] = static_cast<char>(version);
    CIniDocument document = LoadText(file + encrypted);
    EXPECT_TRUE(document.encrypted());
    // 300 sections of two lines each, plus the last line. The default of -1 keeps a failed lookup
    // of S0 apart from its real value of 0.
    ASSERT_EQ(document.lines().size(), 601u);
    EXPECT_EQ(document.GetInt("S0", "k", -1), 0);
    EXPECT_EQ(document.GetInt("S299", "k", -1), 299);
    EXPECT_EQ(document.lines().back(), "tail=end");
  }
}

TEST_F(IniDocumentAesToolTest, WritesWhatTheToolDecryptsWithTheVersionFiveKey) {
  CIniDocument document = LoadText(testing::MakeEncryptedTextFile(1, "[A]\r\nx=1"));
  document.SetString("A", "name", "seventeen bytes..");
  ASSERT_TRUE(document.Save());
  const std::string saved = Saved();
  ASSERT_EQ(saved.substr(0, 4), std::string("\x05\x00\x00\x00", 4));

  const std::string key = ToolKey(5);
  const std::string plain = RunOpenssl(ToolCipher(key), key, true, saved.substr(4));
  const std::string expected = "[A]\r\nx=1\r\nname = seventeen bytes..";
  // The text has 34 bytes, so the next full block ends at 48 and 14 zero bytes follow it.
  EXPECT_EQ(plain, expected + std::string(48 - expected.size(), '\0'));
}

}  // namespace
}  // namespace miren
