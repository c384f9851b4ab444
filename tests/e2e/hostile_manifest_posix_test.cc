// Manifests a hostile or broken patch server could send, run through the
// built launcher in a game folder that is already up to date with 1000
// listed files (so the prune and the remove entries act).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/http_test_server.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::TestHttpServer;

constexpr int kListedFiles = 1000;
constexpr char kOne[] = "0cc175b9c0f1b6a831c399e269772661";  // the MD5 of "a"

// "file" lines for data\f<n>.bin, each holding "a".
std::string ListedFileLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += "file " + std::string(kOne) + " 1 data/f" + std::to_string(i) + ".bin\n";
  }
  return lines;
}

// No byte of the report may act on a terminal: only printable text and the
// CR LF that ends each line.
void ExpectNoRawControlByte(const std::string& report) {
  for (size_t i = 0; i < report.size(); ++i) {
    const auto byte = static_cast<unsigned char>(report[i]);
    const bool lineEnd = (byte == '\r' && i + 1 < report.size() && report[i + 1] == '\n') ||
                         (byte == '\n' && i > 0 && report[i - 1] == '\r');
    EXPECT_TRUE(lineEnd || (byte >= 0x20 && byte != 0x7F))
        << "byte " << static_cast<int>(byte) << " at " << i << " of\n"
        << report;
  }
}

class HostileManifestTest : public PatchNowTest {
 protected:
  void SetUp() override {
    PatchNowTest::SetUp();
    for (int i = 0; i < kListedFiles; ++i) {
      miren::testing::WriteTestFile(game_.path(), "data\\f" + std::to_string(i) + ".bin", "a");
    }
    // Served, so that nothing but the launcher's own rules stops them.
    server_.SetBody("/CON", "a");
    for (const char* path : {"/data", "/launcher", "/launcher/pruned.txt"}) {
      server_.SetBody(path, "twelve bytes");
    }
    WriteSettingsForUrl(server_.BaseUrl());
  }

  void ExpectFolderIntact() const {
    EXPECT_TRUE(miren::testing::PathExists(game_.Native("launcher/launcher.ini")));
    EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher.old")));
    EXPECT_TRUE(miren::testing::PathExists(launcher_)) << "the running launcher was removed";
    for (int i = 0; i < kListedFiles; ++i) {
      const std::string path = "data/f" + std::to_string(i) + ".bin";
      ASSERT_EQ(GameFile(path), "a") << path;
    }
  }

  TestHttpServer server_{server_root_.path()};
};

TEST_F(HostileManifestTest, NoLineBreaksTheFolderOrTheReport) {
  const std::string listed = ListedFileLines(kListedFiles);
  const std::string twelve = miren::testing::Md5Hex("twelve bytes");
  const struct {
    const char* name;
    std::string manifest;
    const char* result;
    std::string error;
  } kRows[] = {
      {"a file entry named like a game folder",
       "version 5\n" + listed + "file " + twelve + " 12 data\n", "failed",
       "cannot replace a folder with a file: data"},
      {"a file entry named like the launcher's folder",
       "version 5\n" + listed + "file " + twelve + " 12 launcher\n", "failed",
       "cannot replace a folder with a file: launcher"},
      {"a file entry for a state file",
       "version 5\n" + listed + "file " + twelve + " 12 launcher/pruned.txt\n", "failed",
       "cannot replace the launcher's own file: launcher\\pruned.txt"},
      {"remove the running launcher, in any spelling",
       "version 5\n" + listed + "remove Launcher\nremove LAUNCHER\nremove ./Launcher\n", "ok", ""},
      {"ESC and CR in paths",
       "version 5\n" + listed + "file " + std::string(kOne) +
           " 1 data/\x1b]0;owned\x07\x1b[2J.bin\nremove data/f1.bin\rresult ok\n"
           "prune data\x1b[H\n",
       "ok", ""},
      {"a cut manifest that prunes first",
       "version 5\nprune data\n" + ListedFileLines(kListedFiles / 2) + "end 1000\n", "failed",
       "bad manifest: cut or altered"},
      {"a line after the end", "version 5\n" + listed + "end 1000\nprune data\n", "failed",
       "bad manifest: cut or altered"},
      {"a name Windows reserves", "version 5\n" + listed + "file " + std::string(kOne) + " 1 CON\n",
       "ok", ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    miren::testing::WriteTestFile(server_root_.path(), "manifest.txt", row.manifest);
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], row.result) << report->values["error"];
    EXPECT_EQ(report->values["error"], row.error);
    ExpectNoRawControlByte(report->text);
    ExpectFolderIntact();
  }
  // A run after all of them still finds its settings and reports.
  miren::testing::WriteTestFile(server_root_.path(), "manifest.txt", "version 6\n" + listed);
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_EQ(GameFile("launcher/version.txt"), "6\r\n");
}

}  // namespace
}  // namespace miren
