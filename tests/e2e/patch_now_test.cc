// "Launcher /patchnow" run from a temporary game folder against a real
// server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::Answering;
using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;

TEST_F(PatchNowTest, BringsAnEmptyFolderUpToDateAndThenReadsNothing) {
  miren::testing::WriteRelease(server_root_.path(), 310, kRelease);
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));

  std::optional<Report> first = RunPatchNow();
  ASSERT_TRUE(first);
  EXPECT_EQ(ReportWithoutTime(*first),
            "result ok\r\nthreads 32\r\nversion 310\r\nmanifest_files 4\r\nneeded 4\r\n"
            "downloaded 4\r\npruned 0\r\nms *\r\nerror \r\n" +
                TransferLines(TotalSize(kRelease), 0));
  ExpectReleaseInstalled(kRelease);
  EXPECT_EQ(GameFile("launcher\\version.txt"), "310\r\n");
  EXPECT_EQ(GameFile("launcher\\pruned.txt"), "310\r\n");
  const std::string cache = GameFile("launcher\\filecache.txt");
  for (const ReleaseFile& file : kRelease) {
    EXPECT_NE(cache.find(" " + file.path + "\r\n"), std::string::npos) << file.path;
  }

  const int requestsBefore = server.TotalRequests();
  std::optional<Report> second = RunPatchNow();
  ASSERT_TRUE(second);
  EXPECT_EQ(ReportWithoutTime(*second),
            "result ok\r\nthreads 32\r\nversion 310\r\nmanifest_files 4\r\nneeded 0\r\n"
            "downloaded 0\r\npruned 0\r\nms *\r\nerror \r\n" +
                TransferLines(0, 0));
  EXPECT_EQ(server.TotalRequests(), requestsBefore + 1);  // the manifest only
  EXPECT_EQ(server.RequestCount("/manifest.txt"), 2);
}

TEST_F(PatchNowTest, WorkerCountComesFromTheArgumentOrTheSettings) {
  miren::testing::WriteRelease(server_root_.path(), 2, kRelease);
  TestHttpServer server(server_root_.path());
  const struct {
    const char* settings;
    const char* argument;
    const char* threads;
  } cases[] = {
      {"", "", "32"},
      {"Threads = 5\r\n", "", "5"},
      {"Threads = 5\r\n", "12", "12"},
      {"", "100", "64"},
      {"", "0", "1"},
      {"", "abc", "1"},
      {"Threads = 0\r\n", "", "1"},
      {"Threads = 200\r\n", "", "64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + "/" + c.argument);
    std::filesystem::remove_all(game_.Native("data"));
    WriteSettingsForUrl(server.BaseUrl(), c.settings);
    std::optional<Report> report = RunPatchNow(c.argument);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["threads"], c.threads);
    EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
    ExpectReleaseInstalled(kRelease);
  }
}

TEST_F(PatchNowTest, FailuresBeforeTheRunAreReported) {
  TestHttpServer server(server_root_.path());
  server.SetBody("/versionless/manifest.txt",
                 "maintenance 0\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n"
                 "file 0cc175b9c0f1b6a831c399e269772661 1 ../evil.txt\n"
                 "file 92eb5ffee6ae2fec3ad71c777531578f 1 b.txt\n");
  const struct {
    const char* name;
    std::string settings;  // empty: no launcher.ini at all
    std::string error;
    const char* manifestFiles;
    const char* threads;
  } cases[] = {
      {"no settings file", "", "launcher.ini has no [Patch] Url", "0", "32"},
      {"no Url", "[Patch]\r\nThreads = 7\r\n", "launcher.ini has no [Patch] Url", "0", "7"},
      {"blank Url", "[Patch]\r\nUrl =   \r\n", "launcher.ini has no [Patch] Url", "0", "32"},
      {"Url in another section", "[Launcher]\r\nUrl = " + server.BaseUrl() + "\r\n",
       "launcher.ini has no [Patch] Url", "0", "32"},
      {"manifest missing", "[Patch]\r\nUrl = " + server.Url("/nothing/") + "\r\n",
       server.Url("/nothing/manifest.txt") + " returned HTTP 404", "0", "32"},
      {"no version line", "[Patch]\r\nUrl = " + server.Url("/versionless") + "\r\n", "bad manifest",
       "2", "32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(game_.Native("launcher"));
    if (!c.settings.empty()) WriteSettings(c.settings);
    const int requestsBefore = server.TotalRequests();
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "failed");
    EXPECT_EQ(report->values["error"], c.error);
    EXPECT_EQ(report->values["threads"], c.threads);
    EXPECT_EQ(report->values["manifest_files"], c.manifestFiles);
    for (const char* zero : {"version", "needed", "downloaded", "pruned"}) {
      EXPECT_EQ(report->values[zero], "0") << zero;
    }
    if (c.error == "launcher.ini has no [Patch] Url") {
      EXPECT_EQ(server.TotalRequests(), requestsBefore) << "no network access";
    }
    EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/version.txt")));
  }
}

TEST_F(PatchNowTest, SettingsFromATextEditorWithAPasswordInTheUrl) {
  miren::testing::WriteRelease(server_root_.path(), 9, kRelease);
  TestHttpServer server(server_root_.path());
  const std::string withUser = "http://op:s3cret@127.0.0.1:" + std::to_string(server.port());
  // Saved as UTF-8 with a byte-order mark.
  WriteSettings("\xEF\xBB\xBF[Patch]\r\nUrl = " + withUser + "/nothing/\r\n");
  std::optional<Report> failed = RunPatchNow();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->values["error"], server.Url("/nothing/manifest.txt") + " returned HTTP 404");
  EXPECT_EQ(failed->text.find("s3cret"), std::string::npos) << failed->text;
  const std::string log = GameFile("launcher\\launcher.log");
  EXPECT_NE(log.find("returned HTTP 404"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;

  WriteSettings("\xEF\xBB\xBF[Patch]\r\nUrl = " + withUser + "/\r\n");
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  ExpectReleaseInstalled(kRelease);
}

TEST_F(PatchNowTest, MissingFileFailsTheRunAndKeepsTheOldVersion) {
  std::vector<ReleaseFile> files = kRelease;
  // Empty like the last of the release, and after it: fetched last by one worker.
  files.push_back({"gone.bin", ""});
  miren::testing::WriteRelease(server_root_.path(), 12, files);
  TestHttpServer server(server_root_.path());
  server.SetBehaviour("/gone.bin", Answering(404));
  WriteSettingsForUrl(server.BaseUrl(), "Threads = 1\r\n");
  miren::testing::WriteTestFile(game_.path(), "launcher\\version.txt", "11\r\n");

  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(ReportWithoutTime(*report),
            "result failed\r\nthreads 1\r\nversion 12\r\nmanifest_files 5\r\nneeded 5\r\n"
            "downloaded 4\r\npruned 0\r\nms *\r\nerror " +
                server.Url("/gone.bin") + " returned HTTP 404\r\n" +
                TransferLines(TotalSize(kRelease), 0));
  EXPECT_EQ(server.RequestCount("/gone.bin"), 3);
  ExpectReleaseInstalled(kRelease);
  EXPECT_EQ(GameFile("launcher\\version.txt"), "11\r\n");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/pruned.txt")));
  const std::string cache = GameFile("launcher\\filecache.txt");
  EXPECT_NE(cache.find(" GameClient.exe\r\n"), std::string::npos);
  EXPECT_EQ(cache.find("gone.bin"), std::string::npos);

  // The support log has the run and every failed attempt in full.
  const std::string log = GameFile("launcher\\launcher.log");
  const std::vector<std::string> lines = {
      " start: Launcher ",
      "manifest " + server.Url("/manifest.txt") + ": version 12",
      "check: 5 of 5 files needed, ",
      "download 1 of 3 of gone.bin failed: " + server.Url("/gone.bin") + " returned HTTP 404",
      "download 3 of 3 of gone.bin failed: ",
      "patchnow: failed, version 12, needed 5, downloaded 4, pruned 0 in ",
      " end after "};
  for (const std::string& line : lines) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_F(PatchNowTest, UpToDateFolderReportsThePruneThatFollowed) {
  // The prune acts only on a manifest of a full game's size.
  const std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(1000, {1, 7, 30});
  const std::string text = miren::testing::WriteRelease(server_root_.path(), 40, files) +
                           "prune data\nremove old\\stale.bin\n";
  miren::testing::WriteTestFile(server_root_.path(), "manifest.txt", text);
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.BaseUrl());
  std::optional<Report> first = RunPatchNow();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->values["result"], "ok") << first->values["error"];
  EXPECT_EQ(first->values["downloaded"], "1000");
  EXPECT_EQ(first->values["pruned"], "0");

  miren::testing::WriteTestFile(game_.path(), "data\\left over.bin", "stale");
  miren::testing::WriteTestFile(game_.path(), "old\\stale.bin", "stale");
  std::optional<Report> second = RunPatchNow();
  ASSERT_TRUE(second);
  EXPECT_EQ(ReportWithoutTime(*second),
            "result ok\r\nthreads 32\r\nversion 40\r\nmanifest_files 1000\r\nneeded 0\r\n"
            "downloaded 0\r\npruned 2\r\nms *\r\nerror \r\n" +
                TransferLines(0, 0));
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("data/left over.bin")));
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("old/stale.bin")));
  EXPECT_EQ(GameFile("data\\0.bin"), files[0].contents);
}

}  // namespace
}  // namespace miren
