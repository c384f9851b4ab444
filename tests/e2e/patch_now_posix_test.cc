// "Launcher /patchnow" where POSIX shows: nginx, the web server of the Linux
// hosts; links and pipes planted among the state files; signals and a
// terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/trusting_namespace.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::Answering;
using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;

// Runs `argv` where the system trusts `authority` too. False when the
// namespace that takes cannot be made here.
bool RunTrusting(const std::string& authority, const std::string& folder,
                 const std::vector<std::string>& argv, miren::testing::ProcessResult* result) {
  if (miren::testing::RunProcess(
          {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/true"})
          .exitCode != 0) {
    return false;
  }
  const std::string bundle = miren::testing::WriteTrustingBundle(folder, authority);
  *result = miren::testing::RunProcess(miren::testing::TrustingArgv(bundle, argv), "/", 300);
  return true;
}

TEST_F(PatchNowTest, UpdatesOverHttpsWithTheSystemsAuthoritiesAndResumedSessions) {
  // The workers' connections resume the TLS session of the manifest's: one
  // full handshake for the whole run.
  ScopedTempDir tls;
  miren::testing::TestCertificates certificates;
  ASSERT_TRUE(miren::testing::MakeTestCertificates(tls.path(), &certificates));
  const std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(24, {1, 5000, 70000});
  miren::testing::WriteRelease(server_root_.path(), 12, files);
  TestHttpServer secure(server_root_.path(), &certificates);
  WriteSettingsForUrl(secure.BaseUrl(), "Threads = 4\r\n");

  miren::testing::ProcessResult process;
  if (!RunTrusting(certificates.authority, tls.path(), {launcher_, "/patchnow"}, &process)) {
    GTEST_SKIP() << "user namespaces are not available";
  }
  EXPECT_EQ(process.exitCode, 0) << process.output;
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_EQ(report->values["downloaded"], "24");
  ExpectReleaseInstalled(files);
  // Workers resume the manifest's session; one may meet libcurl swapping the
  // shared session and shake hands afresh. On a busy machine answers can
  // come slowly enough for workers to send ahead on further connections,
  // which resume the same way.
  EXPECT_GE(secure.ResumedTlsHandshakes(), 3);
  EXPECT_LT(secure.TlsHandshakes() - secure.ResumedTlsHandshakes(), secure.ResumedTlsHandshakes());
}

TEST_F(PatchNowTest, AServerSlowToAnswerGetsMoreFilesOnTheirWayThanThereAreWorkers) {
  // Every file's answer waits as over a far link: each worker sends for the
  // next files while it reads one, and the run still counts its 2 workers.
  const std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(30, {1, 5000, 70000, 0});
  miren::testing::WriteRelease(server_root_.path(), 9, files);
  TestHttpServer server(server_root_.path());
  HttpBehaviour far;
  far.stall = std::chrono::milliseconds(40);
  for (const ReleaseFile& file : files) {
    std::string path = "/" + file.path;
    std::replace(path.begin(), path.end(), '\\', '/');
    server.SetBehaviour(path, far);
  }
  WriteSettingsForUrl(server.BaseUrl(), "Threads = 2\r\n");

  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_EQ(report->values["threads"], "2");
  EXPECT_EQ(report->values["downloaded"], "30");
  ExpectReleaseInstalled(files);
  EXPECT_GT(server.MostRequestsAtOnce(), 2);
  EXPECT_EQ(server.TotalRequests(), 31);  // nothing asked for twice
}

TEST_F(PatchNowTest, UpdatesOverHttp2WhereTheServerOffersIt) {
  ScopedTempDir tls;
  miren::testing::TestCertificates certificates;
  ASSERT_TRUE(miren::testing::MakeTestCertificates(tls.path(), &certificates));
  const std::vector<ReleaseFile> files =
      miren::testing::GeneratedFiles(40, {0, 1, 16384, 65536, 300000, 1200000});
  miren::testing::WriteRelease(server_root_.path(), 5, files);
  miren::testing::NginxOptions options;
  options.certificate = certificates.certificate;
  options.privateKey = certificates.privateKey;
  options.http2 = true;
  options.protocolLog = tls.path() + "protocol.log";
  miren::testing::NginxServer nginx(server_root_.path(), options);
  ASSERT_TRUE(nginx.running()) << nginx.error();
  WriteSettingsForUrl(nginx.BaseUrl(), "Threads = 4\r\n");

  miren::testing::ProcessResult process;
  if (!RunTrusting(certificates.authority, tls.path(), {launcher_, "/patchnow"}, &process)) {
    GTEST_SKIP() << "user namespaces are not available";
  }
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report) << process.output;
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_EQ(report->values["downloaded"], "40");
  ExpectReleaseInstalled(files);
  nginx.Stop();
  std::istringstream log(miren::testing::ReadTestFile(options.protocolLog));
  std::string uri;
  std::string protocol;
  std::string connection;
  int requests = 0;
  while (log >> uri >> protocol >> connection) {
    ++requests;
    EXPECT_EQ(protocol, "HTTP/2.0") << uri;
  }
  EXPECT_EQ(requests, 41);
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
            "downloaded 64\r\npruned 0\r\nms *\r\nerror \r\n" +
                TransferLines(TotalSize(files), 0));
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
  server_.EndPauses();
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

// A pipe planted at the lock's name locks nothing: the first run replaces it
// with a file of its own, and the second still finds the folder busy.
TEST_F(BusyPatchNowTest, APipeAtTheLockNameStillLetsOneRunAtATime) {
  ASSERT_EQ(mkfifo(game_.Native("launcher/patch.lock").c_str(), 0600), 0);
  SlowDown(Trickling());
  auto first = Start();
  ASSERT_TRUE(first->started());
  ASSERT_TRUE(WaitForDownload());
  std::optional<Report> second = RunPatchNow();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->values["error"], "another update is running in this folder");
  server_.EndPauses();
  int status = 0;
  ASSERT_TRUE(first->WaitForExitStatus(120, &status));
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
}

TEST_F(BusyPatchNowTest, CtrlCCancelsTheRunAndWritesTheReport) {
  // SIGHUP: the terminal closed.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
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
  // The manifest never comes, so the cancelled run cannot end by itself for
  // a while: only a transfer of the patch run breaks off at a cancel.
  HttpBehaviour stalled;
  stalled.stall = std::chrono::seconds(60);
  server_.SetBehaviour("/manifest.txt", stalled);
  auto run = Start();
  ASSERT_TRUE(run->started());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server_.RequestCount("/manifest.txt") == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(server_.RequestCount("/manifest.txt"), 1);
  run->Signal(SIGINT);
  int status = 0;
  EXPECT_FALSE(run->WaitForExitStatus(1, &status)) << "the run waits for the stalled manifest";
  // Well before the stalled answer's receive time-out of 20 s.
  run->Signal(SIGINT);
  ASSERT_TRUE(run->WaitForExitStatus(5, &status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/patchnow.txt")))
      << "a run that never finished reports nothing";
}

// A body that stops coming: the cancel breaks off the waiting read at once,
// long before the receive time-out, and the ".part" goes.
TEST_F(BusyPatchNowTest, ACancelBreaksOffAStalledBody) {
  HttpBehaviour stalled;
  stalled.stall = std::chrono::seconds(60);
  stalled.stallAfterBytes = 100000;
  SlowDown(stalled);
  auto run = Start();
  ASSERT_TRUE(run->started());
  ASSERT_TRUE(WaitForDownload());
  run->Signal(SIGTERM);
  int status = 0;
  // The receive time-out is 20 s; a run that waited for it fails here.
  ASSERT_TRUE(run->WaitForExitStatus(10, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::optional<Report> report = ReadReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["error"], "update cancelled");
  ExpectNoPartLeft();
}

// A run killed halfway leaves its ".part"; once the file leaves the
// manifest, the next run removes it (a ".part" of someone else stays).
TEST_F(BusyPatchNowTest, APartLeftByAKilledRunGoesOnceItsFileLeavesTheManifest) {
  HttpBehaviour stalled;
  stalled.stall = std::chrono::seconds(60);
  stalled.stallAfterBytes = 100000;
  SlowDown(stalled);
  miren::testing::WriteTestFile(game_.path(), "data\\mine.part", "not the launcher's");
  auto run = Start();
  ASSERT_TRUE(run->started());
  ASSERT_TRUE(WaitForDownload());
  run->Signal(SIGKILL);
  int status = 0;
  ASSERT_TRUE(run->WaitForExitStatus(10, &status));
  ASSERT_TRUE(miren::testing::PathExists(game_.Native("data/big.bin.part")));

  std::vector<ReleaseFile> without = kRelease;
  miren::testing::WriteRelease(server_root_.path(), 62, without);
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("data/big.bin.part")));
  EXPECT_EQ(GameFile("data\\mine.part"), "not the launcher's");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/parts.txt")));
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
  // The summary, then what was fetched and reused.
  const std::string& summary = lines[lines.size() - 2];
  EXPECT_TRUE(summary.starts_with("up to date: version 61, 5 files downloaded in ")) << summary;
  EXPECT_TRUE(summary.ends_with(" s" + erase)) << summary;
  EXPECT_TRUE(lines.back().starts_with("fetched ")) << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" MiB of files on disk" + erase)) << lines.back();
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

// When the version or the report cannot be written (a full disk, or here a
// folder in the way), the terminal says "failed: " and why; it never claims
// a version the folder does not record.
TEST_F(PatchNowTest, AtATerminalTheSummaryNeverClaimsWhatIsNotRecorded) {
  miren::testing::WriteRelease(server_root_.path(), 6, kRelease);
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.BaseUrl());
  const std::string erase = "\x1b[K";
  const struct {
    const char* blocked;
    const char* summary;
  } kCases[] = {
      {"version.txt", "failed: cannot write launcher\\version.txt: Is a directory"},
      {"patchnow.txt", "failed: cannot write launcher\\patchnow.txt: Is a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.blocked);
    std::filesystem::remove_all(game_.Native("launcher/version.txt"));
    std::filesystem::remove_all(game_.Native(std::string("launcher/") + c.blocked));
    miren::testing::MakeFolder(game_.path(), std::string("launcher\\") + c.blocked + "\\x");
    const miren::testing::ProcessResult run =
        miren::testing::RunOnPseudoTerminal({launcher_, "/patchnow"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = TerminalLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.summary + erase);
  }
}

}  // namespace
}  // namespace miren
