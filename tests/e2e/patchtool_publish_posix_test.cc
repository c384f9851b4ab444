// Publishing with the built patchtool as operators break it: two publishes at
// once, a publish killed by each signal, then rerun, and web roots under a
// strict umask or with files nobody may read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "patch/manifest.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/patchtool.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"

namespace miren {
namespace {

using miren::testing::ListTreeFiles;
using miren::testing::Patchtool;
using miren::testing::ProcessResult;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::ScopedWebRoot;
using miren::testing::WriteTestFile;

// A release of `count` files of `size` bytes whose bytes depend on `seed`.
void MakeRelease(const ScopedTempDir& dir, int version, int count, std::size_t size,
                 std::uint32_t seed) {
  for (const auto& file : miren::testing::GeneratedFiles(count, {size}, seed)) {
    WriteTestFile(dir.path(), file.path, file.contents);
  }
  WriteTestFile(dir.path(), "Game Data/readme.txt", "release " + std::to_string(version));
  ASSERT_EQ(Patchtool({"manifest", dir.path(), "--version", std::to_string(version)}).exitCode, 0);
}

std::int32_t LiveVersion(const ScopedWebRoot& web) {
  PatchManifest manifest;
  ParseManifest(ReadTestFile(web.Native("manifest.txt")), &manifest);
  return manifest.version;
}

// Every file in the web root is the manifest, a kept release, or listed.
std::string FirstStrayFile(const ScopedWebRoot& web,
                           const std::vector<const ScopedTempDir*>& releases) {
  for (const std::string& path : ListTreeFiles(web.path())) {
    // The chunk store's objects are named by their content, not by a release file.
    if (path == "manifest.txt" || path.starts_with("releases\\") ||
        path.starts_with("delta-store\\")) {
      continue;
    }
    bool listed = false;
    for (const ScopedTempDir* release : releases) {
      listed = listed || miren::testing::PathExists(release->Native(path));
    }
    if (!listed) return path;
  }
  return "";
}

TEST(PatchtoolPublishSafetyTest, OfTwoPublishesAtOnceEveryOneThatSucceedsLeavesAGoodRelease) {
  ScopedTempDir first;
  ScopedTempDir second;
  MakeRelease(first, 2, 60, 40000, 1);
  MakeRelease(second, 3, 60, 40000, 2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ScopedWebRoot web;
    ProcessResult a;
    ProcessResult b;
    std::thread other([&] { b = Patchtool({"publish", second.path(), web.path()}); });
    a = Patchtool({"publish", first.path(), web.path()});
    other.join();
    for (const ProcessResult* run : {&a, &b}) {
      EXPECT_TRUE(run->exitCode == 0 ||
                  (run->exitCode == 2 &&
                   run->output.find("another publish is running in") != std::string::npos))
          << run->output;
    }
    ASSERT_TRUE(a.exitCode == 0 || b.exitCode == 0) << a.output << b.output;
    const std::int32_t live = LiveVersion(web);
    EXPECT_TRUE((live == 2 && a.exitCode == 0) || (live == 3 && b.exitCode == 0)) << live;
    const ProcessResult verified = Patchtool({"verify", web.path()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
    EXPECT_TRUE(ListTreeFiles(web.Staging("tmp")).empty());
  }
}

TEST(PatchtoolPublishSafetyTest, WaitTakesItsTurn) {
  ScopedTempDir release;
  ScopedWebRoot web;
  MakeRelease(release, 1, 3, 100, 1);
  ASSERT_EQ(Patchtool({"publish", release.path(), web.path()}).exitCode, 0);
  auto running = std::make_unique<platform::FileLock>();
  ASSERT_EQ(running->TryAcquire(web.Staging("lock")), platform::LockOutcome::kAcquired);
  miren::testing::BackgroundProcess waiting(
      {MIREN_PATCHTOOL_PATH, "publish", release.path(), web.path(), "--wait"});
  ASSERT_TRUE(waiting.WaitForOutput("waiting for another publish in " + web.path()))
      << waiting.output();
  running.reset();
  int exitCode = -1;
  ASSERT_TRUE(waiting.WaitForExit(60, &exitCode));
  EXPECT_EQ(exitCode, 0) << waiting.output();
}

// Waits (without a fixed sleep) until the publish has a temporary in flight.
bool WaitForTemporary(const ScopedWebRoot& web, miren::testing::BackgroundProcess& publish) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<platform::FolderEntry> entries;
    if (platform::ListFolder(web.Staging("tmp"), &entries) && !entries.empty()) return true;
    int status = 0;
    if (publish.WaitForExitStatus(0, &status)) return false;
    std::this_thread::yield();
  }
  return false;
}

TEST(PatchtoolPublishSafetyTest, APublishKilledByAnySignalLeavesNothingServedAndARerunMends) {
  ScopedTempDir first;
  ScopedTempDir second;
  MakeRelease(first, 1, 20, 100000, 1);
  MakeRelease(second, 2, 40, 3000000, 2);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signalNumber);
    ScopedWebRoot web;
    ASSERT_EQ(Patchtool({"publish", first.path(), web.path()}).exitCode, 0);
    miren::testing::BackgroundProcess publish(
        {MIREN_PATCHTOOL_PATH, "publish", second.path(), web.path()});
    ASSERT_TRUE(WaitForTemporary(web, publish)) << publish.output();
    publish.Signal(signalNumber);
    int status = 0;
    ASSERT_TRUE(publish.WaitForExitStatus(60, &status));
    EXPECT_EQ(FirstStrayFile(web, {&first, &second}), "");
    EXPECT_EQ(LiveVersion(web), 1);

    const ProcessResult rerun = Patchtool({"publish", second.path(), web.path()});
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_TRUE(ListTreeFiles(web.Staging("tmp")).empty());
    EXPECT_EQ(FirstStrayFile(web, {&first, &second}), "");
    EXPECT_EQ(LiveVersion(web), 2);
    const ProcessResult verified = Patchtool({"verify", web.path()});
    EXPECT_EQ(verified.exitCode, 0) << verified.output;
  }
}

// Modes that keep a web server running as another user out.
std::string FirstUnreadable(const ScopedWebRoot& web) {
  std::vector<std::string> paths = {""};
  for (const std::string& path : ListTreeFiles(web.path())) paths.push_back(path);
  for (std::string path : paths) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    for (size_t slash = 0; (slash = path.find('/', slash + 1)) != std::string::npos;) {
      struct stat folder;
      stat(web.Native(path.substr(0, slash)).c_str(), &folder);
      if ((folder.st_mode & 0005) != 0005) return path.substr(0, slash) + "/";
    }
    struct stat st;
    stat(path.empty() ? web.path().c_str() : web.Native(path).c_str(), &st);
    const mode_t needed = path.empty() ? 0005 : 0004;
    if ((st.st_mode & needed) != needed) return path.empty() ? "the web root" : path;
  }
  return "";
}

TEST(PatchtoolPublishSafetyTest, PublishedFilesAreReadableByTheWebServerWhateverTheModes) {
  const struct {
    const char* name;
    mode_t umask;
    bool privateSource;  // the release's files are 0600
    bool lockedServed;   // a served file that stays unchanged is 000
  } kCases[] = {
      {"umask 077", 077, false, false},
      {"a 0600 source", 022, true, false},
      {"a mode-000 file already served", 022, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir release;
    ScopedWebRoot web;
    MakeRelease(release, 1, 4, 1000, 1);
    WriteTestFile(release.path(), "Deep/Er/file.bin", "deep");
    ASSERT_EQ(Patchtool({"manifest", release.path(), "--version", "1"}).exitCode, 0);
    if (c.privateSource) chmod(release.Native("Deep/Er/file.bin").c_str(), 0600);
    if (c.lockedServed) {
      ASSERT_EQ(Patchtool({"publish", release.path(), web.path()}).exitCode, 0);
      chmod(web.Native("Deep/Er/file.bin").c_str(), 0);
    }
    const mode_t before = umask(c.umask);
    const ProcessResult run = Patchtool({"publish", release.path(), web.path()});
    umask(before);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(FirstUnreadable(web), "");
    struct stat st;
    stat(web.Native("Deep/Er/file.bin").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    stat(web.Native("Deep/Er").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
  }
}

}  // namespace
}  // namespace miren
