/*
 * Runs the manifest command in-process on small release folders and checks its exit code, its two
 * output streams and the files it leaves. The success tests read the written text back, in two
 * places through the launcher's own ParseManifest, so the writer and the reader cannot drift apart
 * unnoticed. The failure tests look for a telling part of the message and then for the absence of
 * a new manifest, since a half-valid list must not reach the disk.
 */
#include <gtest/gtest.h>

#include "patch/manifest.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::MakeSymlink;
using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// The result carries the exit code and the captured standard output and error as strings, so tests
// can check the streams separately.
CommandResult RunManifest(const Arguments& args) { return RunCommand(RunManifestCommand, args); }

// gtest builds a new fixture object for each test, so the two folders start fresh and no test sees
// another's manifest.
class ManifestCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three files have 1, 0 and 5 bytes. The empty one proves that size 0 is still listed, and
    // the name with blanks and a plus sign proves that a path may hold them unquoted.
    WriteTestFile(release_.path(), "a.txt", "a");
    WriteTestFile(release_.path(), "data/empty.bin", "");
    WriteTestFile(release_.path(), "data/Big Map+1.bin", "12345");
  }
  ScopedTempDir release_;
  // Lies outside the release, so what a test writes here is not part of the listing.
  ScopedTempDir elsewhere_;
};

TEST_F(ManifestCommandTest, WritesWhatTheLauncherReadsBack) {
  const CommandResult run = RunManifest({release_.path(), "--version", "42", "--maintenance", "1",
                                         "--prune", "data/", "--remove", "old/stale.bin"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  const std::string text = ReadTestFile(release_.Native("manifest.txt"));
  // The whole text is compared, which pins line order as well as content: "Big Map+1.bin" sorts
  // before "empty.bin". Slashes become backslashes, the trailing one of "data/" is dropped, and
  // "end 3" matches the three file lines, not the remove or prune line.
  EXPECT_EQ(text,
            "version 42\n"
            "maintenance 1\n"
            "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n"
            "file 827ccb0eea8a706c4c34a16891f84e7b 5 data\\Big Map+1.bin\n"
            "file d41d8cd98f00b204e9800998ecf8427e 0 data\\empty.bin\n"
            "remove old\\stale.bin\n"
            "prune data\n"
            "end 3\n");
  PatchManifest parsed;
  EXPECT_TRUE(ParseManifest(text, &parsed));
  EXPECT_EQ(parsed.files.size(), 3u);
  EXPECT_NE(run.out.find("version 42, 3 files"), std::string::npos) << run.out;
  // Fewer than 1000 files: the prune will not run, and the operator is told.
  EXPECT_NE(run.err.find("prunes and removes nothing below 1000"), std::string::npos) << run.err;
}

TEST_F(ManifestCommandTest, RunningTwiceGivesTheSameManifest) {
  ASSERT_EQ(RunManifest({release_.path(), "--version", "1"}).exit, kExitOk);
  const std::string first = ReadTestFile(release_.Native("manifest.txt"));
  // The manifest from the first run lies in the folder now; it is not listed.
  ASSERT_EQ(RunManifest({release_.path(), "--version", "1"}).exit, kExitOk);
  // Equality also shows that the text holds nothing that varies between runs, such as a time.
  EXPECT_EQ(ReadTestFile(release_.Native("manifest.txt")), first);
}

TEST_F(ManifestCommandTest, WritesElsewhereWithDashO) {
  const std::string output = elsewhere_.Native("out/../m.txt");
  // Creates the folder "out", which must exist for the system to resolve "out/../m.txt" to
  // "m.txt".
  WriteTestFile(elsewhere_.path(), "out/keep", "");
  const CommandResult run = RunManifest({release_.path(), "--version", "3", "-o", output});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_FALSE(PathExists(release_.Native("manifest.txt")));
  EXPECT_NE(ReadTestFile(elsewhere_.Native("m.txt")).find("version 3\n"), std::string::npos);
}

TEST_F(ManifestCommandTest, DashWritesTheManifestToStandardOutputOnly) {
  const CommandResult run = RunManifest({release_.path(), "--version", "0", "-o", "-"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  PatchManifest parsed;
  // Parsing the whole of standard output fails if a summary is mixed in, so the summary is
  // expected on standard error instead.
  ASSERT_TRUE(ParseManifest(run.out, &parsed));
  EXPECT_EQ(parsed.version, 0);
  EXPECT_EQ(parsed.files.size(), 3u);
  EXPECT_EQ(run.out.rfind("version 0\n", 0), 0u) << run.out;  // nothing but the manifest
  EXPECT_NE(run.err.find("standard output: version 0, 3 files"), std::string::npos) << run.err;
  EXPECT_FALSE(PathExists(release_.Native("manifest.txt")));
  EXPECT_FALSE(PathExists(release_.Native("-")));

  // A single one-byte file checks the singular wording, "1 file, 1 B".
  WriteTestFile(elsewhere_.path(), "one/a.bin", "x");
  const CommandResult one = RunManifest({elsewhere_.Native("one"), "--version", "1", "-o", "-"});
  EXPECT_NE(one.err.find("version 1, 1 file, 1 B"), std::string::npos) << one.err;
}

TEST_F(ManifestCommandTest, AnOutputInsideTheReleaseIsNeverListed) {
  // A second run finds the first run's output in the folder; listed, it would
  // carry the digest of the manifest that is being replaced.
  MakeSymlink(release_.Native("data/staging.txt"), elsewhere_.Native("link.txt"));
  // Four spellings of one file: plain, with "." and a doubled slash, with "..", and through a
  // symbolic link from outside the release. Comparing path strings would miss the last three.
  const std::string spellings[] = {
      release_.Native("data/staging.txt"),
      release_.path() + "/./data//staging.txt",
      release_.Native("data/../data/staging.txt"),
      elsewhere_.Native("link.txt"),
  };
  for (const std::string& output : spellings) {
    SCOPED_TRACE(output);
    // Puts the earlier output back before each spelling, so the file exists when the folder is
    // listed and a stale "version 5" cannot satisfy the check.
    WriteTestFile(release_.path(), "data/staging.txt", "an earlier manifest");
    const CommandResult run = RunManifest({release_.path(), "--version", "5", "-o", output});
    ASSERT_EQ(run.exit, kExitOk) << run.err;
    const std::string text = ReadTestFile(release_.Native("data/staging.txt"));
    EXPECT_EQ(text.find("staging.txt"), std::string::npos) << text;
    EXPECT_NE(text.find("version 5\n"), std::string::npos) << text;
  }
}

TEST_F(ManifestCommandTest, BadInputWritesNothing) {
  WriteTestFile(elsewhere_.path(), "old.txt", "previous manifest");
  const std::string output = elsewhere_.Native("old.txt");
  // Each row gives a trace name, the arguments, the exit code and a part of the error text. Wrong
  // arguments end with kExitUsage, while a well-formed call on a folder that does not exist ends
  // with kExitFailed. The "-3" row expects the range message, so a value with a leading dash must
  // still be read as the version.
  const struct {
    const char* name;
    Arguments args;
    int exit;
    const char* message;
  } kCases[] = {
      {"no version", {release_.path(), "-o", output}, kExitUsage, "--version is required"},
      {"bad version",
       {release_.path(), "--version", "x", "-o", output},
       kExitUsage,
       "whole number"},
      {"negative version",
       {release_.path(), "--version", "-3", "-o", output},
       kExitUsage,
       "0 or more"},
      {"bad maintenance",
       {release_.path(), "--version", "1", "--maintenance", "2", "-o", output},
       kExitUsage,
       "0 or 1"},
      {"prune dot",
       {release_.path(), "--version", "1", "--prune", "./", "-o", output},
       kExitUsage,
       "--prune ./"},
      {"prune escape",
       {release_.path(), "--version", "1", "--prune", "../x", "-o", output},
       kExitUsage,
       "\"..\""},
      {"remove absolute",
       {release_.path(), "--version", "1", "--remove", "/etc/passwd", "-o", output},
       kExitUsage,
       "absolute"},
      {"missing folder",
       {elsewhere_.Native("nope"), "--version", "1", "-o", output},
       kExitFailed,
       ": No such file or directory"},
      {"two folders",
       {release_.path(), release_.path(), "--version", "1"},
       kExitUsage,
       "exactly one"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunManifest(c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The old file must survive unchanged, not merely exist: truncating it before the input is
    // checked would fail here.
    EXPECT_EQ(ReadTestFile(output), "previous manifest");
  }
}

TEST_F(ManifestCommandTest, RefusesUnrepresentableNamesAndNamesThem) {
  // Two bad names in one run must both be reported, so an operator can rename them in one go. The
  // doubled blank in the expected "cannot list  spaced" is the separator followed by the name's
  // own first blank.
  WriteTestFile(release_.path(), " spaced", "x");
  WriteTestFile(release_.path(), "sub/ inner blank is fine", "x");
  WriteTestFile(release_.path(), "sub/colon:name", "x");
  const CommandResult run = RunManifest({release_.path(), "--version", "1"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find("cannot list sub\\colon:name: it holds ':'"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cannot list  spaced: it starts with a blank"), std::string::npos)
      << run.err;
  EXPECT_FALSE(PathExists(release_.Native("manifest.txt")));
}

TEST_F(ManifestCommandTest, AnUnreadableFileFailsTheWholeManifest) {
  WriteTestFile(release_.path(), "locked.bin", "x");
  miren::testing::SetReadOnly(release_.Native("locked.bin"));
  ::chmod(release_.Native("locked.bin").c_str(), 0);
  // The file holds "x", so getting any text back means the permission bits do not bind this user,
  // as for root, and the test could not provoke the failure.
  if (!ReadTestFile(release_.Native("locked.bin")).empty()) {
    GTEST_SKIP() << "running with rights that read any file";
  }
  const CommandResult run = RunManifest({release_.path(), "--version", "1"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find("cannot read locked.bin"), std::string::npos) << run.err;
  EXPECT_FALSE(PathExists(release_.Native("manifest.txt")));
}

TEST_F(ManifestCommandTest, ANamedPipeFailsTheWholeManifestWithoutBlocking) {
  // Here "testing" finds miren::testing, the nearer namespace, which is why gtest's is written
  // ::testing. Opening a pipe that has no writer for plain reading blocks, so a command that did
  // so would hang rather than fail an expectation.
  testing::MakeNamedPipe(release_.Native("data/pipe"));
  const CommandResult run = RunManifest({release_.path(), "--version", "1"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find("cannot read data\\pipe: not a regular file; no manifest written"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(PathExists(release_.Native("manifest.txt")));
}

TEST_F(ManifestCommandTest, HelpPrintsUsage) {
  // No folder and no version are given: help has to win over the checks for required arguments.
  const CommandResult run = RunManifest({"--help"});
  EXPECT_EQ(run.exit, kExitOk);
  EXPECT_EQ(run.out.rfind("usage: patchtool manifest", 0), 0u);
}

}  // namespace
}  // namespace miren::tools
