// Runs over a primary and its mirrors, each a real loopback server over the
// same release folder, each told to fail in its own way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "patch/patch_run.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::Answering;
using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;
using miren::testing::TestHttpServer;

// A base URL whose connections are refused while `port` lives.
std::string RefusingUrl(const miren::testing::RefusingPort& port) {
  return "http://127.0.0.1:" + std::to_string(port.port());
}

std::string UrlPathOf(const ReleaseFile& file) {
  std::string path = "/" + file.path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

class MirrorRunTest : public ::testing::Test {
 protected:
  MirrorRunTest() {
    // Equal sizes keep manifest order, so the order of requests is known.
    files_ = miren::testing::GeneratedFiles(6, {3000});
    ParseManifest(miren::testing::WriteRelease(root_.path(), 5, files_), &manifest_);
  }

  int FileRequests(const TestHttpServer& server) const {
    int requests = 0;
    for (const ReleaseFile& file : files_) requests += server.RequestCount(UrlPathOf(file));
    return requests;
  }

  // Every file answers `status` on `server`.
  void FailFiles(TestHttpServer& server, int status) {
    for (const ReleaseFile& file : files_) server.SetBehaviour(UrlPathOf(file), Answering(status));
  }

  bool Run(const std::string& url, const std::vector<std::string>& mirrors, std::int32_t threads,
           const std::string& game, PatchResult* result) {
    PatchServerSettings servers;
    servers.mirrors = mirrors;
    return RunPatchHeadless(url, game, manifest_, /*force=*/false, threads, result, nullptr,
                            nullptr, servers);
  }

  void ExpectInstalled(const ScopedTempDir& game) const {
    for (const ReleaseFile& file : files_) {
      SCOPED_TRACE(file.path);
      EXPECT_EQ(miren::testing::ReadTestFile(game.Native(file.path)), file.contents);
    }
  }

  ScopedTempDir root_;
  std::vector<ReleaseFile> files_;
  PatchManifest manifest_;
  TestHttpServer primary_{root_.path()};
  TestHttpServer mirror1_{root_.path()};
  TestHttpServer mirror2_{root_.path()};
};

TEST_F(MirrorRunTest, APlayerUpdatesFullyFromTheMirrorsWhateverThePrimaryDoes) {
  const struct {
    const char* name;
    bool primaryDown;
    int primaryStatus;  // for every file; 0 serves them
    bool mirror1Wrong;  // the first mirror serves other bytes under each name
    int primaryRequests;
    int mirror1Requests;
    int mirror2Requests;
  } cases[] = {
      // Left after three refused requests in a row.
      {"the primary refuses connections", true, 0, false, 0, 6, 0},
      {"the primary answers 503 for files", false, 503, false, 3, 6, 0},
      {"the primary answers 404, a mirror serves wrong files", false, 404, true, 3, 3, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer primary(root_.path());
    TestHttpServer mirror1(root_.path());
    TestHttpServer mirror2(root_.path());
    if (c.primaryStatus != 0) FailFiles(primary, c.primaryStatus);
    if (c.mirror1Wrong) {
      for (const ReleaseFile& file : files_) {
        mirror1.SetBody(UrlPathOf(file), std::string(file.contents.size(), 'x'));
      }
    }
    ScopedTempDir game;
    PatchResult result;
    const miren::testing::RefusingPort refusing;
    const std::string url = c.primaryDown ? RefusingUrl(refusing) : primary.BaseUrl();
    ASSERT_TRUE(Run(url, {mirror1.BaseUrl(), mirror2.BaseUrl()}, 1, game.path(), &result))
        << result.error;
    EXPECT_EQ(result.downloaded, 6);
    ExpectInstalled(game);
    EXPECT_EQ(FileRequests(primary), c.primaryRequests);
    EXPECT_EQ(FileRequests(mirror1), c.mirror1Requests);
    EXPECT_EQ(FileRequests(mirror2), c.mirror2Requests);
  }
}

TEST_F(MirrorRunTest, OnlyThreeFailuresInARowLeaveAServer) {
  // Files 1, 2, 4 and 5 fail on the primary: each success in between
  // resets its count, so it keeps every file it is asked for.
  for (int i : {0, 1, 3, 4}) primary_.SetBehaviour(UrlPathOf(files_[i]), Answering(503));
  ScopedTempDir game;
  PatchResult result;
  ASSERT_TRUE(Run(primary_.BaseUrl(), {mirror1_.BaseUrl()}, 1, game.path(), &result))
      << result.error;
  ExpectInstalled(game);
  EXPECT_EQ(FileRequests(primary_), 6);
  EXPECT_EQ(FileRequests(mirror1_), 4);
}

TEST_F(MirrorRunTest, WhenEveryServerFailsAFileTheErrorIsThePrimarys) {
  const miren::testing::RefusingPort refusing;
  const std::string closed = RefusingUrl(refusing);
  FailFiles(mirror1_, 503);
  FailFiles(mirror2_, 404);
  for (const std::int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    ScopedTempDir game;
    PatchResult result;
    EXPECT_FALSE(
        Run(closed, {mirror1_.BaseUrl(), mirror2_.BaseUrl()}, threads, game.path(), &result));
    EXPECT_EQ(result.failure, FailureKind::kServerUnreachable);
    EXPECT_TRUE(result.error.starts_with("cannot open " + closed + "/data/")) << result.error;
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_FALSE(miren::testing::PathExists(game.Native("launcher/version.txt")));
  }
}

TEST_F(MirrorRunTest, ALocalFailureIsNotPassedOnToTheMirrors) {
  ScopedTempDir game;
  // A folder where the first file's ".part" goes: no server can mend that.
  miren::testing::MakeFolder(game.path(), files_[0].path + ".part");
  PatchResult result;
  EXPECT_FALSE(Run(primary_.BaseUrl(), {mirror1_.BaseUrl()}, 1, game.path(), &result));
  EXPECT_EQ(result.failure, FailureKind::kCannotWriteFiles) << result.error;
  EXPECT_EQ(FileRequests(primary_), 1);
  EXPECT_EQ(FileRequests(mirror1_), 0);
}

}  // namespace
}  // namespace miren
