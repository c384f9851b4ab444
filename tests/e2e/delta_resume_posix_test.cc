// A run killed halfway (SIGKILL: no chance to clean up), then run again:
// the second run goes on from the ".part" the first one left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/delta_patch_now_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/http_test_server.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;

constexpr char kBig[] = "data\\big.bin";
constexpr char kBigUrl[] = "/data/big.bin";
constexpr char kLastModified[] = "Wed, 30 Dec 2026 10:00:00 GMT";

class ResumeTest : public DeltaPatchNowTest {
 protected:
  // Starts "/patchnow" and kills it once the ".part" holds at least half the
  // file; returns the size it had then.
  std::uint64_t KillHalfway(std::uint64_t size) {
    miren::testing::BackgroundProcess run({launcher_, "/patchnow"});
    EXPECT_TRUE(run.started());
    const std::string part = game_.Native(std::string(kBig) + ".part");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (std::chrono::steady_clock::now() < deadline &&
           (std::filesystem::file_size(part, error) < size / 2 || error)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.Signal(SIGKILL);
    run.WaitForExit(30);
    return std::filesystem::file_size(part, error);
  }

  static HttpBehaviour Slow() {
    HttpBehaviour slow;
    slow.chunkBytes = 65536;
    slow.chunkDelay = std::chrono::milliseconds(40);
    slow.headers = {{"Last-Modified", kLastModified}};
    return slow;
  }
};

TEST_F(ResumeTest, AWholeFileGoesOnWithARangeGuardedByItsValidator) {
  const std::string contents = PackContents(3000000, 0, 3);
  Publish(1, {{kBig, contents}}, {"--no-delta"});
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  server.SetBehaviour(kBigUrl, Slow());
  const std::uint64_t kept = KillHalfway(contents.size());
  ASSERT_GE(kept, contents.size() / 2);
  ASSERT_LT(kept, contents.size());

  HttpBehaviour fast;
  fast.headers = {{"Last-Modified", kLastModified}};
  server.SetBehaviour(kBigUrl, fast);
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->values["result"], "ok") << report->text;
  EXPECT_EQ(GameFile(kBig), contents);
  EXPECT_EQ(Value(*report, "reused"), kept);
  EXPECT_EQ(Value(*report, "fetched"), contents.size() - kept);
  const auto last = server.LastRequest(kBigUrl);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->headers.at("range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(last->headers.at("if-range"), kLastModified);
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("data/big.bin.part")));
}

TEST_F(ResumeTest, AServerThatDoesNotHonourTheRangeSendsTheWholeFileAgain) {
  const std::string contents = PackContents(3000000, 0, 4);
  Publish(1, {{kBig, contents}}, {"--no-delta"});
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  server.SetBehaviour(kBigUrl, Slow());
  ASSERT_GE(KillHalfway(contents.size()), contents.size() / 2);

  HttpBehaviour whole;
  whole.ignoreRange = true;
  server.SetBehaviour(kBigUrl, whole);
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->values["result"], "ok") << report->text;
  EXPECT_EQ(GameFile(kBig), contents);
  EXPECT_EQ(Value(*report, "reused"), 0u);
  EXPECT_EQ(Value(*report, "fetched"), contents.size());
}

TEST_F(ResumeTest, ADeltaDownloadKeepsTheChunksItsPartHolds) {
  const std::string contents = PackContents(3000000, 0, 5);
  Publish(1, {{kBig, contents}});
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  const std::set<std::string> chunks = StoreObjects("chunks");
  HttpBehaviour slow = Slow();
  slow.chunkDelay = std::chrono::milliseconds(150);
  for (const std::string& chunk : chunks) server.SetBehaviour(chunk, slow);
  const std::uint64_t kept = KillHalfway(contents.size());
  ASSERT_GE(kept, contents.size() / 2);

  for (const std::string& chunk : chunks) server.ClearBehaviour(chunk);
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->values["result"], "ok") << report->text;
  EXPECT_EQ(GameFile(kBig), contents);
  EXPECT_EQ(server.RequestCount(kBigUrl), 0);
  // The chunks wholly in the ".part" are kept; a chunk cut off by the kill is fetched again.
  EXPECT_GE(Value(*report, "reused"), kept - 131072);
  EXPECT_LE(Value(*report, "fetched"), contents.size() - kept + 2 * 131072 + 20000);
}

}  // namespace
}  // namespace miren
