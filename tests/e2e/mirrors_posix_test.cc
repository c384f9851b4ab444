// The distribution operators run: a release published to several web roots,
// mirrors standing in for a dead primary, an nginx edge cache in front of the
// origin, a capped link and a game folder on a small volume, each with the
// built launcher and patchtool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/patchtool.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::patch_now_testing::PatchNowTest;
using miren::patch_now_testing::Report;
using miren::testing::Patchtool;
using miren::testing::ProcessResult;
using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;

// "patchtool serve" on a web root; its output logs every request.
class Origin {
 public:
  explicit Origin(const std::string& root)
      : process_({MIREN_PATCHTOOL_PATH, "serve", root, "--port", "0"}) {
    if (!process_.WaitForOutput("(Ctrl+C stops)")) return;
    const std::string& banner = process_.output();
    const std::size_t start = banner.find("http://127.0.0.1:");
    const std::size_t end = banner.find(' ', start);
    if (start != std::string::npos && end != std::string::npos) {
      base_ = banner.substr(start, end - start);
      if (base_.ends_with('/')) base_.pop_back();
    }
  }
  // An empty base_ covers both ways to fail: the banner never came, or it held no address followed
  // by a space. Tests must check this before they use BaseUrl().
  bool running() const { return !base_.empty(); }
  std::string BaseUrl() const { return base_; }  // no trailing '/'
  // The request lines logged so far ("GET /path status bytes").
  std::vector<std::string> Requests() {
    // Reads what has come until the log falls silent.
    process_.WaitForOutput("\x01 never logged", 2);
    // The whole log is parsed afresh on each call, so a later result extends an earlier one and an
    // earlier size can serve as an index into it.
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::string& output = process_.output();
    while (start < output.size()) {
      std::size_t end = output.find('\n', start);
      // A last line without a newline is taken up to the end of the log; start then lies past the
      // end and the loop stops.
      if (end == std::string::npos) end = output.size();
      const std::string line = output.substr(start, end - start);
      if (line.starts_with("GET ")) lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

 private:
  miren::testing::BackgroundProcess process_;
  std::string base_;
};

// Counts from index `from` on, which lets a test look only at the requests logged after a size it
// noted earlier.
std::size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix,
                              std::size_t from = 0) {
  std::size_t count = 0;
  for (std::size_t i = from; i < lines.size(); ++i) count += lines[i].starts_with(prefix) ? 1 : 0;
  return count;
}

// Files of 300 KiB and more: the launcher builds each from its chunk index.
std::vector<ReleaseFile> LargeFiles(std::uint32_t seed) {
  // The contents must depend on the seed alone: one test calls this again with the same seed to
  // get the expected bytes. Different seeds stand for different releases.
  return miren::testing::GeneratedFiles(3, {300 * 1024, 400 * 1024}, seed);
}

// Adds publishing to the patch-now fixture. MakeRelease fills release_ and Publish copies from
// there to the web roots, so MakeRelease has to come first, and each call replaces the release
// before it.
class MirrorsTest : public PatchNowTest {
 protected:
  // Writes `files` as the release folder with its manifest.
  void MakeRelease(std::int32_t version, const std::vector<ReleaseFile>& files) {
    // Starts from an empty folder, so that no file of an earlier release gets into the new
    // manifest.
    std::filesystem::remove_all(release_.path());
    std::filesystem::create_directories(release_.path());
    for (const ReleaseFile& file : files) {
      miren::testing::WriteTestFile(release_.path(), file.path, file.contents);
    }
    const ProcessResult manifest =
        Patchtool({"manifest", release_.path(), "--version", std::to_string(version)});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.output;
  }

  // Hands back the result unchecked, because one test expects publishing to fail.
  ProcessResult Publish(const std::vector<std::string>& roots) {
    std::vector<std::string> args = {"publish", release_.path()};
    args.insert(args.end(), roots.begin(), roots.end());
    return Patchtool(args);
  }

  std::string ServedVersion(const ScopedTempDir& root) const {
    const std::string text = miren::testing::ReadTestFile(root.Native("manifest.txt"));
    const std::size_t at = text.find("version ");
    // Takes the rest of the line after "version ", which is 8 characters long. For "version 12\n"
    // at the start of the text, at is 0 and the newline is at 10, so 10 - 0 - 8 = 2 characters are
    // taken: "12". A text without the word gives an empty string.
    return at == std::string::npos ? "" : text.substr(at + 8, text.find('\n', at) - at - 8);
  }

  ScopedTempDir release_;
};

TEST_F(MirrorsTest, PublishFillsEveryRootAndStatusAndVerifyNameTheMirrorThatLags) {
  ScopedTempDir primary;
  ScopedTempDir mirror;
  MakeRelease(1, LargeFiles(1));
  const ProcessResult first = Publish({primary.path(), mirror.path()});
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(ServedVersion(primary), "1");
  EXPECT_EQ(ServedVersion(mirror), "1");
  MakeRelease(2, LargeFiles(2));
  // Only the primary gets version 2, which leaves the mirror one version behind for the checks
  // below.
  ASSERT_EQ(Publish({primary.path()}).exitCode, 0);

  Origin primaryServer(primary.path());
  Origin mirrorServer(mirror.path());
  ASSERT_TRUE(primaryServer.running() && mirrorServer.running());
  for (const char* command : {"status", "verify"}) {
    SCOPED_TRACE(command);
    const ProcessResult lagging =
        Patchtool({command, primaryServer.BaseUrl(), mirrorServer.BaseUrl()});
    EXPECT_EQ(lagging.exitCode, 1) << lagging.output;
    EXPECT_NE(lagging.output.find("lagging: " + mirrorServer.BaseUrl() + " (version 1, newest 2)"),
              std::string::npos)
        << lagging.output;
    // The primary serves the newest version, so it must not be reported along with the mirror.
    EXPECT_EQ(lagging.output.find("lagging: " + primaryServer.BaseUrl()), std::string::npos);
  }

  // The primary already holds version 2, so this also shows that publishing the same release again
  // to a root succeeds.
  const ProcessResult both = Publish({primary.path(), mirror.path()});
  ASSERT_EQ(both.exitCode, 0) << both.output;
  const ProcessResult caughtUp =
      Patchtool({"verify", primaryServer.BaseUrl(), mirrorServer.BaseUrl()});
  EXPECT_EQ(caughtUp.exitCode, 0) << caughtUp.output;
  EXPECT_NE(caughtUp.output.find("all 2 servers serve version 2"), std::string::npos)
      << caughtUp.output;
}

TEST_F(MirrorsTest, ARootThatCannotTakeTheReleaseLeavesEveryManifestAsItWas) {
  ScopedTempDir primary;
  ScopedTempDir mirror;
  MakeRelease(1, LargeFiles(1));
  ASSERT_EQ(Publish({primary.path(), mirror.path()}).exitCode, 0);
  MakeRelease(2, LargeFiles(3));
  // The mirror's staging folder beside it cannot be made.
  std::string staging = mirror.path();
  // The path ends in a separator. Without dropping it, the name would point inside the mirror's
  // root and not beside it.
  staging.pop_back();
  // Whatever stands at this path is removed first, since a file could not be opened where a folder
  // is. The plain file written next then blocks the making of the folder.
  std::filesystem::remove_all(staging + ".publishing");
  std::ofstream(staging + ".publishing") << "in the way";
  const ProcessResult failed = Publish({primary.path(), mirror.path()});
  EXPECT_NE(failed.exitCode, 0) << failed.output;
  // The primary already holds the new files, but names none of them yet.
  EXPECT_EQ(ServedVersion(primary), "1") << failed.output;
  EXPECT_EQ(ServedVersion(mirror), "1");
  // Together with the unchanged manifests this pins the order of a publish: files go to the roots
  // first, and manifests change only once every root has taken them.
  EXPECT_EQ(miren::testing::ReadTestFile(primary.Native(LargeFiles(3)[0].path)),
            LargeFiles(3)[0].contents);
}

TEST_F(MirrorsTest, ADeadPrimaryLeavesTheUpdateToTheMirrorDeltaChunksIncluded) {
  ScopedTempDir mirror;
  const std::vector<ReleaseFile> files = LargeFiles(4);
  MakeRelease(3, files);
  ASSERT_EQ(Publish({mirror.path()}).exitCode, 0);
  Origin mirrorServer(mirror.path());
  ASSERT_TRUE(mirrorServer.running());
  const miren::testing::RefusingPort refusing;
  const std::string dead = "http://127.0.0.1:" + std::to_string(refusing.port());
  // The dead address is the main Url and the live server is listed only under Mirrors, so a
  // successful run must have switched over by itself.
  WriteSettingsForUrl(dead, "Mirrors = " + mirrorServer.BaseUrl() + "\r\n");
  const std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values.at("result"), "ok") << report->text;
  ExpectReleaseInstalled(files);
  const std::vector<std::string> requests = mirrorServer.Requests();
  EXPECT_GT(CountStartingWith(requests, "GET /delta-store/"), 0u);
  // Requests for the delta store and none under /data/ show that the files were built from chunks
  // and not fetched whole.
  EXPECT_EQ(CountStartingWith(requests, "GET /data/"), 0u);
}

TEST_F(MirrorsTest, ASecondPlayerThroughTheEdgeCacheCostsTheOriginNoContentRequest) {
  ScopedTempDir origin;
  const std::vector<ReleaseFile> files = LargeFiles(5);
  MakeRelease(4, files);
  ASSERT_EQ(Publish({origin.path()}).exitCode, 0);
  Origin server(origin.path());
  ASSERT_TRUE(server.running());
  miren::testing::NginxOptions options;
  // The launchers know only the edge's address, so the origin's log shows just what the cache
  // passed on.
  options.proxyTo = server.BaseUrl();
  miren::testing::NginxServer edge("", options);
  ASSERT_TRUE(edge.running()) << edge.error();

  WriteSettingsForUrl(edge.BaseUrl());
  std::optional<Report> first = RunPatchNow();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->values.at("result"), "ok") << first->text;
  // Marks where the first player's requests end; entries from this index on belong to the second
  // player.
  const std::size_t afterFirst = server.Requests().size();
  EXPECT_GT(CountStartingWith(server.Requests(), "GET /delta-store/"), 0u);

  // Another player's empty game folder, through the same edge.
  ScopedTempDir secondGame;
  // RunPatchNow works on the fixture's own game folder, so the second player's launcher, settings
  // and run are set up by hand.
  const std::string launcher =
      miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, secondGame.path());
  miren::testing::WriteTestFile(secondGame.path(), "launcher/launcher.ini",
                                "[Patch]\r\nUrl = " + edge.BaseUrl() + "\r\n");
  const ProcessResult second = miren::testing::RunProcess({launcher, "/patchnow"});
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const std::string report =
      miren::testing::ReadTestFile(secondGame.Native("launcher/patchnow.txt"));
  EXPECT_TRUE(report.starts_with("result ok")) << report;
  for (const ReleaseFile& file : files) {
    EXPECT_EQ(miren::testing::ReadTestFile(secondGame.Native(file.path)), file.contents);
  }
  const std::vector<std::string> requests = server.Requests();
  // The manifest alone goes through, as the launcher asks for a fresh one.
  ASSERT_GE(requests.size(), afterFirst);
  // Every new request must be for the manifest. With 12 requests before and 13 after, the
  // difference is 1 and the manifest count from index 12 must be 1 as well.
  EXPECT_EQ(requests.size() - afterFirst,
            CountStartingWith(requests, "GET /manifest.txt", afterFirst));
  EXPECT_EQ(CountStartingWith(requests, "GET /manifest.txt", afterFirst), 1u);
}

// The cap is an upper bound: a loaded machine only slows the run, so the
// rate is held to the cap strictly from above and loosely from below.
TEST_F(MirrorsTest, TheRateCapHoldsTheWholeRunWithinItsBudget) {
  // Each file is 200 * 1024 / 2 bytes, or 100 KiB. Twenty of them make 2000 KiB, which takes 10
  // seconds at 200 KiB/s.
  constexpr std::uint64_t kCapKiB = 200;
  // Ten seconds' worth at the cap, in files that several workers fetch at once.
  const std::vector<ReleaseFile> files =
      miren::testing::GeneratedFiles(20, {kCapKiB * 1024 / 2}, 7);
  miren::testing::WriteRelease(server_root_.path(), 6, files);
  miren::testing::TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.BaseUrl(),
                      "Threads = 8\r\nMaxKBps = " + std::to_string(kCapKiB) + "\r\n");
  // The time includes the launcher's start and its checks, which can only lower the measured rate
  // and so cannot break the upper bound.
  const auto start = std::chrono::steady_clock::now();
  const std::optional<Report> report = RunPatchNow();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->values.at("result"), "ok") << report->text;
  const double rate =
      static_cast<double>(miren::patch_now_testing::TotalSize(files)) / 1024 / seconds;
  // At most 220 KiB/s: a run of 2000 KiB that ends in less than about 9.1 seconds fails.
  EXPECT_LE(rate, kCapKiB * 1.10) << seconds << " s";
  // At least 100 KiB/s, so the run may take up to 20 seconds.
  EXPECT_GE(rate, kCapKiB * 0.5) << seconds << " s";
}

// A small volume for the game folder: a tmpfs in a mount namespace of the
// test's own.
TEST_F(MirrorsTest, AGameFolderOnAVolumeTooSmallFailsAtOnceAndDownloadsNothing) {
  // Tries the same namespaces on a command that does nothing. Being mapped to root in its own user
  // namespace is what lets the script mount a tmpfs without real root rights.
  if (miren::testing::RunProcess(
          {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/true"})
          .exitCode != 0) {
    GTEST_SKIP() << "no user and mount namespaces here: the small volume cannot be made";
  }
  // Six files of 1 MiB need 6 MB, twice the room left on the volume.
  const std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(6, {1024 * 1024}, 9);
  miren::testing::WriteRelease(server_root_.path(), 2, files);
  miren::testing::TestHttpServer server(server_root_.path());
  ScopedTempDir outside;
  // The tmpfs is visible only inside the script's namespace, so the settings are written out here
  // and copied in by the script.
  miren::testing::WriteTestFile(outside.path(), "launcher.ini",
                                "[Patch]\r\nUrl = " + server.BaseUrl() + "\r\n");
  ScopedTempDir mountPoint;
  const std::string volume = mountPoint.path();
  // Room for the launcher and 3 MiB more.
  const std::uintmax_t room = std::filesystem::file_size(MIREN_LAUNCHER_PATH) / 1024 + 3 * 1024;
  // The size is given in KiB: a launcher of 5 MiB gives 5120 + 3072 = 8192k. The report and the
  // listing are copied out before the shell ends, because the mount goes away with its namespace.
  // Under "set -e" a failing command ends the script, so the launcher has to exit with 0 even
  // though its update fails.
  const std::string script =
      "set -e; mount -t tmpfs -o size=" + std::to_string(room) + "k none '" + volume +
      "'; mkdir '" + volume + "launcher'; cp '" + MIREN_LAUNCHER_PATH + "' '" + volume +
      "Launcher'; cp '" + outside.path() + "launcher.ini' '" + volume + "launcher/'; '" + volume +
      "Launcher' /patchnow; cp '" + volume + "launcher/patchnow.txt' '" + outside.path() +
      "'; ls '" + volume + "' > '" + outside.path() + "listing.txt'";
  const ProcessResult run = miren::testing::RunProcess(
      {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c", script});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string report = miren::testing::ReadTestFile(outside.Native("patchnow.txt"));
  EXPECT_TRUE(report.starts_with("result failed")) << report;
  // The text stops before the free amount, which depends on what the launcher and its own files
  // take up.
  EXPECT_NE(report.find("error not enough disk space: need 6.0 MB, free "), std::string::npos)
      << report;
  EXPECT_NE(report.find("downloaded 0"), std::string::npos) << report;
  EXPECT_EQ(server.TotalRequests(), 1) << "only the manifest";
  // Not even the folder for the release's files may have been created on the volume.
  EXPECT_EQ(miren::testing::ReadTestFile(outside.Native("listing.txt")).find("data"),
            std::string::npos);
}

}  // namespace
}  // namespace miren
