/*
 * Tests the manifest check at two levels: the function that notes unused lines, called directly,
 * and the whole check-manifest command, run in-process on files in a temporary folder. The command
 * tests compare the exit code, the text or JSON on the output stream and the message on the error
 * stream. Together they fix which lines count as dropped, which are merely ignored, and which
 * findings change the exit code with and without --strict.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"
#include "tools/release/manifest_lines.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// 32 hexadecimal characters, the length the parser accepts; appending a "0" below makes the
// 33-character digest that is dropped.
constexpr char kDigest[] = "0cc175b9c0f1b6a831c399e269772661";

TEST(FindUnusedLinesTest, NotesExactlyTheLinesTheParserDropsOrIgnores) {
  const std::string d = kDigest;
  const std::string text =
      "#comment\n"     // 1: comment
      "version 3\r\n"  // 2
      "\n"             // 3: empty
      "file " +
      d +
      " 1 data/a.txt\n"  // 4: kept
      "file " +
      d +
      "0 1 a.txt\n"  // 5: 33-character digest
      "file " +
      d +
      " 1 ../evil.dll\n"  // 6
      "file " +
      d +
      " 1 C:\\x\n"  // 7
      "file " +
      d +
      " x a.txt\n"  // 8: no size
      "file " +
      d +
      " 7\n"             // 9: no path
      "prune ./\n"       // 10
      "prune data//\n"   // 11: kept as data
      "remove   \n"      // 12
      "remove /abs\n"    // 13
      "Version 4\n"      // 14: unknown keyword
      " #note\n"         // 15: keyword "#"
      "maintenance x\n"  // 16: read as 0, not dropped
      "file " +
      d +
      " 12:x\n"  // 17: the size ends at ':', which starts the path
      "file " +
      d + " 99999999999999999999 a.txt\n";  // 18
  const std::vector<ManifestLineNote> notes = FindUnusedLines(text);
  const struct {
    size_t line;
    bool dropped;
    const char* reason;
  } kExpected[] = {
      {5, true, "digest has 33 characters"},
      {6, true, "\"..\""},
      {7, true, "':'"},
      {8, true, "no size"},
      {9, true, "no path"},
      {10, true, "\".\""},
      {12, true, "no path"},
      {13, true, "separator"},
      {14, false, "unknown keyword \"Version\""},
      {15, false, "unknown keyword \"#note\""},
      {17, true, "':'"},
      {18, true, "does not fit 64 bits"},
  };
  // The loop indexes kExpected by the position in `notes`, so a different count has to end the
  // test here.
  ASSERT_EQ(notes.size(), std::size(kExpected));
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(notes[i].line);
    EXPECT_EQ(notes[i].lineNumber, kExpected[i].line);
    EXPECT_EQ(notes[i].dropped, kExpected[i].dropped);
    // Only a fragment of the reason is compared, so the rest of its wording may change.
    EXPECT_NE(notes[i].reason.find(kExpected[i].reason), std::string::npos) << notes[i].reason;
  }
}

CommandResult RunCheck(const Arguments& args) { return RunCommand(RunCheckManifestCommand, args); }

TEST(CheckManifestCommandTest, PrintsCountsDroppedLinesAndWarnings) {
  ScopedTempDir dir;
  const std::string d = kDigest;
  WriteTestFile(dir.path(), "manifest.txt",
                "version 9\nmaintenance 1\nfile " + d + " 10 A.txt\nfile " + d +
                    " 10 a.txt\nfile " + d + " 1 ../x\nprune data\n");
  const CommandResult run = RunCheck({dir.Native("manifest.txt")});
  EXPECT_EQ(run.exit, kExitOk) << run.err;
  // rfind with position 0 can match only at the start, so this requires the report to begin with
  // these lines. Both 10-byte entries count although their names differ only in case, giving 2
  // files and 20 B; the dropped "../x" adds nothing.
  EXPECT_EQ(run.out.rfind("version 9\nmaintenance 1\nfiles 2 (20 B)\nremove 0\nprune 1\n", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("line 5 dropped: it has a \"..\" component: file"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("a.txt is listed twice"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("will not prune"), std::string::npos) << run.out;
}

TEST(CheckManifestCommandTest, StrictFailsOnADroppedLineOrAClashAndJsonHasTheSameFacts) {
  ScopedTempDir dir;
  const std::string d = kDigest;
  // Two entries under version 4; each case appends at most one line to it, so any difference in
  // the results comes from that line.
  const std::string good = "version 4\nfile " + d + " 3 a.bin\nfile " + d + " 5 b.bin\n";
  const struct {
    const char* name;
    std::string text;
    int strictExit;
    size_t dropped;
    size_t clashes;
  } kCases[] = {
      {"clean", good, kExitOk, 0, 0},
      {"unknown keyword only", good + "Version 5\n", kExitOk, 0, 0},
      {"dropped line", good + "file " + d + " 1 ../up.bin\n", kExitFailed, 1, 0},
      {"case clash", good + "file " + d + " 3 A.BIN\n", kExitFailed, 0, 1},
      {"exact repeat", good + "file " + d + " 3 a.bin\n", kExitFailed, 0, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteTestFile(dir.path(), "m.txt", c.text);
    // Without --strict every one of these manifests passes, the clashing and the dropping ones
    // included.
    EXPECT_EQ(RunCheck({dir.Native("m.txt")}).exit, kExitOk);
    const CommandResult strict = RunCheck({dir.Native("m.txt"), "--strict"});
    EXPECT_EQ(strict.exit, c.strictExit) << strict.err;
    // The error text must mention --strict exactly when the strict run fails.
    EXPECT_EQ(strict.err.find("--strict") != std::string::npos, c.strictExit != kExitOk);

    const CommandResult json = RunCheck({dir.Native("m.txt"), "--json"});
    ASSERT_EQ(json.exit, kExitOk) << json.err;
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["version"], 4);
    EXPECT_EQ(parsed["valid"], true);
    // A clashing entry is still counted as a file, making 3, while a dropped line or an unknown
    // keyword leaves the 2 of `good`. For the same reason "Version 5" does not move the version
    // away from 4.
    EXPECT_EQ(parsed["files"], c.clashes == 1 ? 3 : 2);
    EXPECT_EQ(parsed["dropped"].size(), c.dropped);
    size_t clashes = 0;
    // Each comparison adds 0 or 1. Filtering by kind keeps other warnings, which may share the
    // array, out of the count.
    for (const auto& warning : parsed["warnings"]) clashes += warning["kind"] == "case-clash";
    EXPECT_EQ(clashes, c.clashes);
  }
}

// A manifest may hold terminal control sequences, here one that sets a window title and one that
// clears the screen. Printed raw they would act on the terminal of whoever runs the check, so the
// report must show them as "\x1b" and "\x07" in plain characters.
TEST(CheckManifestCommandTest, EchoesControlBytesAndJunkEscaped) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "m.txt", "version 1\n\x1b]0;owned\x07 x\nfile \xff\xfe\x1b[2J\n");
  const CommandResult run = RunCheck({dir.Native("m.txt")});
  EXPECT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("line 2 ignored: unknown keyword \"\\x1b]0;owned\\x07\": "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("line 3 dropped: no size: file \\xff\\xfe\\x1b[2J"), std::string::npos)
      << run.out;
}

TEST(CheckManifestCommandTest, RefusesAManifestLongerThanTheLauncherFetches) {
  ScopedTempDir dir;
  // The limit itself must pass and one byte more must fail: 67108864 and 67108865. The filler
  // extends the comment on the second line, so length is the only thing that differs between the
  // two files.
  for (const std::size_t size : {platform::kMaxBodyBytes, platform::kMaxBodyBytes + 1}) {
    SCOPED_TRACE(size);
    std::string text = "version 1\n#";
    text.resize(size, 'p');
    WriteTestFile(dir.path(), "manifest.txt", text);
    const CommandResult run = RunCheck({dir.Native("manifest.txt")});
    EXPECT_EQ(run.exit, size > platform::kMaxBodyBytes ? kExitFailed : kExitOk) << run.err;
    EXPECT_EQ(run.out.find("the launcher reads no more than 67108864") != std::string::npos,
              size > platform::kMaxBodyBytes)
        << run.out;
  }
}

TEST(CheckManifestCommandTest, FailsWithoutVersionLineOrFile) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "noversion.txt",
                std::string("Version 3\nfile ") + kDigest + " 1 a.txt\n");
  // Keywords are matched with their case, so "Version 3" does not count as the version line. The
  // file line is still read, and the report shows it despite the refusal.
  CommandResult run = RunCheck({dir.Native("noversion.txt")});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.out.find("files 1"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("no \"version\" line"), std::string::npos) << run.err;

  WriteTestFile(dir.path(), "empty.txt", "");
  EXPECT_EQ(RunCheck({dir.Native("empty.txt")}).exit, kExitFailed);

  // Nothing could be checked.
  run = RunCheck({dir.Native("missing.txt")});
  // A missing file differs from a refused manifest: it exits with kExitUsage, because no verdict
  // on its content was reached.
  EXPECT_EQ(run.exit, kExitUsage);
  EXPECT_NE(
      run.err.find("cannot read " + dir.Native("missing.txt") + ": No such file or directory\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(RunCheck({}).exit, kExitUsage);
}

}  // namespace
}  // namespace miren::tools
