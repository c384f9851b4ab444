// "Launcher /patchnow" run from a temporary game folder against a real
// server on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::HttpBehaviour;
using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;
using miren::testing::TestHttpServer;

using miren::testing::Answering;

const std::vector<ReleaseFile> kRelease = {
    {"GameClient.exe", std::string(70000, 'g')},
    {"data\\Map 01.dat", "map data"},
    {"data\\sub\\empty.bin", ""},
    {"Readme+Notes.txt", "hello"},
};

struct Report {
  std::string text;  // the whole file, byte for byte
  std::map<std::string, std::string> values;
};

// A game folder holding a copy of the built launcher.
class PatchNowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
  }

  void WriteSettings(const std::string& text) {
    miren::testing::WriteTestFile(game_.path(), "launcher\\launcher.ini", text);
  }

  void WriteSettingsForUrl(const std::string& url, const std::string& extra = "") {
    WriteSettings("[Launcher]\r\nTitle = Test\r\n[Patch]\r\nUrl = " + url + "\r\n" + extra);
  }

  // Runs "Launcher /patchnow [argument]" and reads its report.
  std::optional<Report> RunPatchNow(const std::string& argument = "") {
    std::vector<std::string> argv = {launcher_, "/patchnow"};
    if (!argument.empty()) argv.push_back(argument);
    const miren::testing::ProcessResult process = miren::testing::RunProcess(argv, "/", 300);
    EXPECT_EQ(process.exitCode, 0) << process.output;
    EXPECT_EQ(process.output, "") << "progress is drawn on terminals only";
    return ReadReport();
  }

  std::optional<Report> ReadReport() {
    const std::string path = game_.Native("launcher/patchnow.txt");
    if (!miren::testing::PathExists(path)) return std::nullopt;
    Report report;
    report.text = miren::testing::ReadTestFile(path);
    std::istringstream lines(report.text);
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_TRUE(line.ends_with('\r')) << "line without CR LF: " << line;
      if (line.ends_with('\r')) line.pop_back();
      const size_t blank = line.find(' ');
      EXPECT_NE(blank, std::string::npos) << line;
      if (blank != std::string::npos) report.values[line.substr(0, blank)] = line.substr(blank + 1);
    }
    EXPECT_EQ(report.values.size(), 9u) << report.text;
    return report;
  }

  std::string GameFile(const std::string& path) const {
    return miren::testing::ReadTestFile(game_.Native(path));
  }

  void ExpectReleaseInstalled(const std::vector<ReleaseFile>& files) const {
    for (const ReleaseFile& file : files) {
      SCOPED_TRACE(file.path);
      EXPECT_EQ(GameFile(file.path), file.contents);
    }
    for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
      EXPECT_FALSE(path.ends_with(".part")) << path;
    }
  }

  ScopedTempDir server_root_;
  ScopedTempDir game_;
  std::string launcher_;
};

// The report without its elapsed time, which differs from run to run.
std::string ReportWithoutTime(const Report& report) {
  std::string text = report.text;
  const size_t ms = text.find("\r\nms ");
  const size_t end = text.find("\r\n", ms + 2);
  if (ms != std::string::npos && end != std::string::npos) text.replace(ms + 5, end - ms - 5, "*");
  return text;
}

TEST_F(PatchNowTest, BringsAnEmptyFolderUpToDateAndThenReadsNothing) {
  miren::testing::WriteRelease(server_root_.path(), 310, kRelease);
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));

  std::optional<Report> first = RunPatchNow();
  ASSERT_TRUE(first);
  EXPECT_EQ(ReportWithoutTime(*first),
            "result ok\r\nthreads 32\r\nversion 310\r\nmanifest_files 4\r\nneeded 4\r\n"
            "downloaded 4\r\npruned 0\r\nms *\r\nerror \r\n");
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
            "downloaded 0\r\npruned 0\r\nms *\r\nerror \r\n");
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

  WriteSettings("\xEF\xBB\xBF[Patch]\r\nUrl = " + withUser + "/\r\n");
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  ExpectReleaseInstalled(kRelease);
}

TEST_F(PatchNowTest, LinksAndPipesAmongTheStateFilesAreReplaced) {
  miren::testing::WriteRelease(server_root_.path(), 14, kRelease);
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.BaseUrl());
  ScopedTempDir outside;
  miren::testing::WriteTestFile(outside.path(), "victim", "keep me");
  ASSERT_EQ(mkfifo(game_.Native("launcher/filecache.txt").c_str(), 0600), 0);
  for (const char* name : {"version.txt", "pruned.txt", "patchnow.txt"}) {
    miren::testing::MakeSymlink(outside.Native("victim"),
                                game_.Native(std::string("launcher/") + name));
  }
  // A run that waited on the pipe would never end.
  const miren::testing::ProcessResult process =
      miren::testing::RunProcess({launcher_, "/patchnow"}, "/", 60);
  ASSERT_EQ(process.exitCode, 0) << process.output;
  for (const char* name : {"filecache.txt", "version.txt", "pruned.txt", "patchnow.txt"}) {
    ASSERT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(game_.Native(std::string("launcher/") + name))))
        << name;
  }
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_EQ(miren::testing::ReadTestFile(outside.Native("victim")), "keep me");
  EXPECT_EQ(GameFile("launcher\\version.txt"), "14\r\n");
  EXPECT_NE(GameFile("launcher\\filecache.txt").find(" GameClient.exe\r\n"), std::string::npos);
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
                server.Url("/gone.bin") + " returned HTTP 404\r\n");
  EXPECT_EQ(server.RequestCount("/gone.bin"), 3);
  ExpectReleaseInstalled(kRelease);
  EXPECT_EQ(GameFile("launcher\\version.txt"), "11\r\n");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/pruned.txt")));
  const std::string cache = GameFile("launcher\\filecache.txt");
  EXPECT_NE(cache.find(" GameClient.exe\r\n"), std::string::npos);
  EXPECT_EQ(cache.find("gone.bin"), std::string::npos);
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
            "downloaded 0\r\npruned 2\r\nms *\r\nerror \r\n");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("data/left over.bin")));
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("old/stale.bin")));
  EXPECT_EQ(GameFile("data\\0.bin"), files[0].contents);
}

TEST_F(PatchNowTest, UpdatesFromNginx) {
  std::vector<ReleaseFile> files = kRelease;
  const std::vector<ReleaseFile> generated =
      miren::testing::GeneratedFiles(60, {0, 1, 4096, 65535, 65536, 65537, 300000});
  files.insert(files.end(), generated.begin(), generated.end());
  miren::testing::WriteRelease(server_root_.path(), 77, files);
  miren::testing::NginxServer nginx(server_root_.path());
  ASSERT_TRUE(nginx.running()) << nginx.error();
  // A base URL with a trailing slash and a sub-path, as a CDN gives it.
  miren::testing::MakeFolder(server_root_.path(), "cdn");
  std::filesystem::create_symlink(server_root_.path(), server_root_.Native("cdn/live"));
  WriteSettingsForUrl(nginx.BaseUrl() + "/cdn/live/", "Threads = 8\r\n");

  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(ReportWithoutTime(*report),
            "result ok\r\nthreads 8\r\nversion 77\r\nmanifest_files 64\r\nneeded 64\r\n"
            "downloaded 64\r\npruned 0\r\nms *\r\nerror \r\n");
  ExpectReleaseInstalled(files);

  // Changed on the server: the next run fetches exactly that file.
  files[3].contents = "HELLO";
  miren::testing::WriteRelease(server_root_.path(), 78, files);
  std::optional<Report> update = RunPatchNow();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->values["result"], "ok") << update->values["error"];
  EXPECT_EQ(update->values["version"], "78");
  EXPECT_EQ(update->values["needed"], "1");
  EXPECT_EQ(update->values["downloaded"], "1");
  EXPECT_EQ(GameFile("Readme+Notes.txt"), "HELLO");
}

// A release whose one large file comes slowly, so a run is still busy when
// the test acts on it.
class BusyPatchNowTest : public PatchNowTest {
 protected:
  void SetUp() override {
    PatchNowTest::SetUp();
    files_ = kRelease;
    files_.push_back({"data\\big.bin", std::string(2 * 1024 * 1024, 'b')});
    miren::testing::WriteRelease(server_root_.path(), 61, files_);
    WriteSettingsForUrl(server_.BaseUrl(), "Threads = 2\r\n");
    miren::testing::WriteTestFile(game_.path(), "launcher\\version.txt", "60\r\n");
  }

  void SlowDown(HttpBehaviour behaviour) { server_.SetBehaviour("/data/big.bin", behaviour); }

  std::unique_ptr<miren::testing::BackgroundProcess> Start() {
    return std::make_unique<miren::testing::BackgroundProcess>(
        std::vector<std::string>{launcher_, "/patchnow"});
  }

  // Waits until the big file's bytes flow into the game folder.
  bool WaitForDownload() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      if (miren::testing::PathExists(game_.Native("data/big.bin.part"))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void ExpectNoPartLeft() const {
    for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
      EXPECT_FALSE(path.ends_with(".part")) << path;
    }
  }

  std::vector<ReleaseFile> files_;
  TestHttpServer server_{server_root_.path()};
};

// 2 MiB in about 5 s by default.
HttpBehaviour Trickling(size_t chunkBytes = 16384) {
  HttpBehaviour slow;
  slow.chunkBytes = chunkBytes;
  slow.chunkDelay = std::chrono::milliseconds(40);
  return slow;
}

TEST_F(BusyPatchNowTest, ASecondRunInTheFolderFailsAtOnce) {
  SlowDown(Trickling());
  auto first = Start();
  ASSERT_TRUE(first->started());
  ASSERT_TRUE(WaitForDownload());

  std::optional<Report> second = RunPatchNow();
  int status = 0;
  EXPECT_FALSE(first->WaitForExitStatus(0, &status)) << "the second run did not wait for the first";
  ASSERT_TRUE(second);
  EXPECT_EQ(second->values["result"], "failed");
  EXPECT_EQ(second->values["error"], "another update is running in this folder");
  EXPECT_EQ(second->values["downloaded"], "0");

  // The first run is undisturbed and ends as it would alone.
  ASSERT_TRUE(first->WaitForExitStatus(120, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  // Every file was fetched once: by the first run alone.
  for (const ReleaseFile& file : files_) {
    std::string path = "/" + file.path;
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(server_.RequestCount(path), 1) << path;
  }
  ExpectReleaseInstalled(files_);
  for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
    EXPECT_FALSE(path.ends_with(".old")) << path;
  }
}

TEST_F(BusyPatchNowTest, CtrlCCancelsTheRunAndWritesTheReport) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    std::filesystem::remove_all(game_.Native("data"));
    std::filesystem::remove(game_.Native("launcher/filecache.txt"));
    SlowDown(Trickling());
    auto run = Start();
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(WaitForDownload());
    run->Signal(signalNumber);
    int status = 0;
    ASSERT_TRUE(run->WaitForExitStatus(30, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::optional<Report> report = ReadReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "failed");
    EXPECT_EQ(report->values["error"], "update cancelled");
    EXPECT_NE(report->values["downloaded"], report->values["needed"]);
    ExpectNoPartLeft();
    // Saved, with the files finished before the cancel (possibly none).
    EXPECT_TRUE(miren::testing::PathExists(game_.Native("launcher/filecache.txt")));
    EXPECT_EQ(GameFile("launcher\\version.txt"), "60\r\n");
  }
}

TEST_F(BusyPatchNowTest, ASecondSignalEndsTheProcessAtOnceAndLeavesNoOldReport) {
  miren::testing::WriteTestFile(game_.path(), "launcher\\patchnow.txt", "result ok\r\nerror \r\n");
  // The body never starts, so the cancelled run cannot end by itself for a
  // while.
  HttpBehaviour stalled;
  stalled.stall = std::chrono::seconds(60);
  stalled.stallAfterBytes = 0;  // right after the headers
  SlowDown(stalled);
  auto run = Start();
  ASSERT_TRUE(run->started());
  ASSERT_TRUE(WaitForDownload());
  run->Signal(SIGINT);
  int status = 0;
  EXPECT_FALSE(run->WaitForExitStatus(1, &status)) << "the run waits for the stalled body";
  // Well before the stalled body's receive time-out of 20 s.
  run->Signal(SIGINT);
  ASSERT_TRUE(run->WaitForExitStatus(5, &status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/patchnow.txt")))
      << "a run that never finished reports nothing";
}

// The terminal's text with the redraws of the progress line split apart.
std::vector<std::string> TerminalLines(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : output) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(BusyPatchNowTest, AtATerminalTheRunDrawsOneProgressLineAndASummary) {
  SlowDown(Trickling(65536));  // about 1.3 s
  const auto start = std::chrono::steady_clock::now();
  const miren::testing::ProcessResult first =
      miren::testing::RunOnPseudoTerminal({launcher_, "/patchnow"});
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(first.exitCode, 0) << first.output;
  const std::vector<std::string> lines = TerminalLines(first.output);
  ASSERT_GE(lines.size(), 3u) << first.output;
  const std::string erase = "\x1b[K";
  EXPECT_EQ(lines.front(), "checking 1 / 5" + erase);
  int downloadLines = 0;
  for (const std::string& line : lines) {
    if (line.find(" MiB/s, file ") != std::string::npos && line.find(" left") != std::string::npos)
      ++downloadLines;
  }
  EXPECT_GE(downloadLines, 2) << first.output;
  // At most ten redraws a second, besides the first line of each phase and
  // the summary.
  EXPECT_LE(static_cast<double>(lines.size()), 3 + 10 * seconds + 1) << first.output;
  EXPECT_TRUE(lines.back().starts_with("up to date: version 61, 5 files downloaded in "))
      << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" s" + erase)) << lines.back();
  EXPECT_TRUE(first.output.ends_with("\r\n")) << "the summary ends its line";
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok");

  server_.SetBehaviour("/manifest.txt", Answering(503));
  const miren::testing::ProcessResult failed =
      miren::testing::RunOnPseudoTerminal({launcher_, "/patchnow"});
  EXPECT_EQ(TerminalLines(failed.output),
            std::vector<std::string>{"failed: " + server_.Url("/manifest.txt") +
                                     " returned HTTP 503" + erase});
}

}  // namespace
}  // namespace miren
