/*
 * Runs VerifyFiles on a temporary folder and on a local HTTP server whose answers can be cut
 * short, broken off or made endless, and then the verify and status commands on input they must
 * refuse. The entries are computed from the contents a file should have, while the files on disk
 * or the server's answers are made to differ in one chosen way. Each difference must come back as
 * its own kind of finding, and matching files must leave none.
 */
#include "tools/release/release_verify.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// Builds the manifest entry for a file with these contents, whether or not such a file exists; a
// test creates a mismatch by writing something else.
ManifestFile Entry(const std::string& path, const std::string& contents) {
  return {path, miren::testing::Md5Hex(contents), contents.size()};
}

struct Expected {
  FindingKind kind;
  std::string path;
  std::string detail;  // a part of it
};

// Compares position by position, so `expected` must be in path order, as VerifyFiles sorts its
// findings. Details are matched by a part only.
void ExpectFindings(const VerifyResult& result, const std::vector<Expected>& expected) {
  ASSERT_EQ(result.findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(result.findings[i].path, expected[i].path);
    // Comparing names instead of enum values makes a failure print readable text; the std::string
    // on one side makes it a comparison of characters, not of pointers.
    EXPECT_EQ(FindingKindName(result.findings[i].kind),
              std::string(FindingKindName(expected[i].kind)));
    EXPECT_NE(result.findings[i].detail.find(expected[i].detail), std::string::npos)
        << result.findings[i].detail;
  }
}

TEST(VerifyFilesTest, AFolderCheckNamesEachFileThatDiffersAndWhy) {
  ScopedTempDir folder;
  const std::string body(300000, 'b');
  WriteTestFile(folder.path(), "Data/good.bin", body);
  WriteTestFile(folder.path(), "Data/short.bin", body.substr(0, 10));
  // Has the listed size, so only the digest can tell it apart.
  WriteTestFile(folder.path(), "Data/changed.bin", std::string(300000, 'c'));
  miren::testing::MakeFolder(folder.path(), "Data/folder.bin");
  // The link leads to a matching file and must give no finding, although the link itself is not a
  // file of 300000 bytes.
  miren::testing::MakeSymlink(folder.Native("Data/good.bin"), folder.Native("link.bin"));
  const std::vector<ManifestFile> files = {
      Entry("Data\\good.bin", body),   Entry("Data\\short.bin", body),
      Entry("Data\\gone.bin", body),   Entry("Data\\changed.bin", body),
      Entry("Data\\folder.bin", body), Entry("link.bin", body),
  };
  // One worker and four must give the same report in the same order.
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    std::uint64_t lastBytes = 0;
    const VerifyResult result =
        VerifyFiles(files, threads, FolderChecker(folder.path()),
                    [&](std::size_t, std::uint64_t bytes) { lastBytes = bytes; });
    EXPECT_EQ(result.files, 6u);
    EXPECT_EQ(result.bytes, 6u * body.size());
    // The missing file and the folder are never read, yet the total must reach 1800000. It also
    // needs a progress call after the last file is done.
    EXPECT_EQ(lastBytes, result.bytes);  // every file counts as its listed size at the end
    ExpectFindings(result, {
                               {FindingKind::kWrongDigest, "Data\\changed.bin",
                                "MD5 " + miren::testing::Md5Hex(std::string(300000, 'c'))},
                               {FindingKind::kUnreadable, "Data\\folder.bin", "a folder"},
                               {FindingKind::kMissing, "Data\\gone.bin", "no such file"},
                               {FindingKind::kWrongSize, "Data\\short.bin",
                                "10 bytes, the manifest lists 300000 bytes"},
                           });
  }
}

TEST(VerifyFilesTest, AnHttpCheckTellsMissingFromBrokenAndRetriesABrokenTransfer) {
  ScopedTempDir root;
  // Longer than the checker's buffer of 65536 bytes, so a whole body takes at least two reads.
  const std::string body(100000, 'h');
  for (const char* name :
       {"good.bin", "short.bin", "flaky.bin", "broken.bin", "e500.bin", "endless.bin"}) {
    WriteTestFile(root.path(), std::string("d/") + name, body);
  }
  WriteTestFile(root.path(), "d/changed.bin", std::string(100000, 'x'));
  miren::testing::TestHttpServer server(root.path());
  miren::testing::HttpBehaviour cut;
  cut.truncateAt = 1000;  // a clean answer of the wrong length
  server.SetBehaviour("/d/short.bin", cut);
  // Copies the cut at 1000 bytes; keeping the announced length is what turns a short but complete
  // answer into a broken transfer.
  miren::testing::HttpBehaviour broken = cut;
  broken.truncateKeepsLength = true;  // the connection drops mid-body
  server.SetBehaviour("/d/broken.bin", broken);
  // Only the first two requests break, so the third and last attempt gets the whole file.
  broken.times = 2;
  server.SetBehaviour("/d/flaky.bin", broken);
  server.SetBehaviour("/d/e500.bin", miren::testing::Answering(500));
  miren::testing::HttpBehaviour endless;
  endless.endless = true;  // read no further than one byte past the size
  server.SetBehaviour("/d/endless.bin", endless);

  std::vector<ManifestFile> files;
  for (const char* name : {"good.bin", "short.bin", "flaky.bin", "broken.bin", "e500.bin",
                           "changed.bin", "gone.bin", "endless.bin"}) {
    // The entry lists `body` for every name, also for "gone.bin", which was never written, and
    // "changed.bin", which holds other bytes.
    files.push_back(Entry(std::string("d\\") + name, body));
  }
  // Passing no progress function also checks that VerifyFiles runs without one.
  const VerifyResult result = VerifyFiles(files, 3, UrlChecker(server.BaseUrl()), nullptr);
  // Six findings for eight entries: "good.bin" matches at once and "flaky.bin" on its third
  // attempt.
  ExpectFindings(result, {
                             {FindingKind::kUnreadable, "d\\broken.bin", "download interrupted: "},
                             {FindingKind::kWrongDigest, "d\\changed.bin", ", the manifest lists "},
                             {FindingKind::kUnreadable, "d\\e500.bin", "returned HTTP 500"},
                             {FindingKind::kWrongSize, "d\\endless.bin",
                              "100001 bytes, the manifest lists 100000 bytes"},
                             {FindingKind::kMissing, "d\\gone.bin", "returned HTTP 404"},
                             {FindingKind::kWrongSize, "d\\short.bin", "1000 bytes"},
                         });
  EXPECT_EQ(server.RequestCount("/d/flaky.bin"), 3);
  // All three attempts are used up before the file is reported; the pauses between them add about
  // 1.5 seconds to this test.
  EXPECT_EQ(server.RequestCount("/d/broken.bin"), 3);
  // A 404 is final, so it must not be asked for twice.
  EXPECT_EQ(server.RequestCount("/d/gone.bin"), 1);
}

TEST(VerifyFilesTest, FindingsNeverShowThePasswordOfTheUrl) {
  ScopedTempDir root;
  miren::testing::TestHttpServer server(root.path());
  const std::string base = server.BaseUrl();
  // Cuts the scheme off the base URL and puts it back with a user and a password in front of the
  // host.
  const std::string withUser = "http://op:s3cret@" + base.substr(std::string("http://").size());
  const VerifyResult result =
      VerifyFiles({Entry("gone.bin", "x")}, 1, UrlChecker(withUser), nullptr);
  // The expected text starts with the plain base URL, so the rest of the address must still be
  // shown once user and password are removed.
  ExpectFindings(result,
                 {{FindingKind::kMissing, "gone.bin", base + "/gone.bin returned HTTP 404"}});
  // A failed ASSERT inside ExpectFindings leaves only that helper, so the size is checked again
  // before the first finding is used.
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_EQ(result.findings[0].detail.find("s3cret"), std::string::npos);
}

TEST(VerifyCommandTest, RefusesWhatItCannotCheckWithOneLine) {
  ScopedTempDir dir;
  // The version line is looked for in lower case, so this capital 'V' makes a manifest that is
  // refused.
  WriteTestFile(dir.path(), "noversion/manifest.txt", "Version 2\n");
  // A correct manifest for "x.bin": digest, size 1 and name fit the file written next.
  WriteTestFile(dir.path(), "one/manifest.txt",
                "version 2\nfile " + miren::testing::Md5Hex("x") + " 1 x.bin\n");
  WriteTestFile(dir.path(), "one/x.bin", "x");
  miren::testing::MakeFolder(dir.path(), "empty");
  // Nothing listens on this port, so a connection to it fails at once without leaving the machine.
  const std::string closed = "http://127.0.0.1:" + std::to_string(miren::testing::ClosedTcpPort());
  // Each row names its command by function pointer, so verify and status share one table and one
  // loop.
  const struct {
    const char* name;
    int (*command)(const Arguments&, CommandIo&);
    Arguments args;
    int exit;
    std::string message;
  } kCases[] = {
      {"no folder",
       RunVerifyCommand,
       {dir.Native("nope")},
       kExitUsage,
       "cannot read the folder " + dir.Native("nope") + ": No such file or directory"},
      {"no manifest",
       RunVerifyCommand,
       {dir.Native("empty")},
       kExitUsage,
       "cannot read " + dir.Native("empty") + "/manifest.txt: No such file or directory"},
      {"no version line",
       RunVerifyCommand,
       {dir.Native("noversion")},
       kExitUsage,
       "manifest.txt: the launcher refuses it (\"bad manifest\")"},
      {"threads",
       RunVerifyCommand,
       {dir.Native("one"), "--threads", "0"},
       kExitUsage,
       "--threads takes a number from 1 to 64"},
      {"server down",
       RunVerifyCommand,
       {closed + "/"},
       kExitUsage,
       "cannot open " + closed + "/manifest.txt (error 7)"},
      {"status of a folder",
       RunStatusCommand,
       {dir.Native("one")},
       kExitUsage,
       "URL must start with http:// or https://"},
      {"status of a server down",
       RunStatusCommand,
       {closed},
       kExitUsage,
       "cannot open " + closed + "/manifest.txt (error 7)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = RunCommand(c.command, c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first line break must be the last character, so the error is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // The same folder that was refused with "--threads 0" passes without the option, which shows
  // that the option alone caused the refusal.
  const CommandResult one = RunCommand(RunVerifyCommand, {dir.Native("one")});
  EXPECT_EQ(one.exit, kExitOk) << one.err;
  EXPECT_NE(one.out.find("the file matches (1 B)\n"), std::string::npos) << one.out;
}

}  // namespace
}  // namespace miren::tools
