// Delta delivery end to end: patchtool publishes the chunk store, the
// launcher updates from it.
#include <gtest/gtest.h>

#include "tests/e2e/delta_patch_now_fixture.h"
#include "tests/support/http_test_server.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::Answering;
using miren::testing::HttpBehaviour;
using miren::testing::TestHttpServer;

// About 90 chunks (two groups), half of them compressible.
std::vector<ReleaseFile> Release1() {
  // The pack is 3000000 bytes: 1500000 of noise, then as much text.
  return {{kPack, PackContents(1500000, 1500000, 1)}, {"readme.txt", "small files come whole"}};
}

// 64 bytes changed in place in the second group.
std::vector<ReleaseFile> Release2() {
  std::vector<ReleaseFile> files = Release1();
  // Offset 2600000 is in the text half. XOR with a nonzero value changes each of the 64 bytes,
  // whatever it held, and keeps the length.
  for (std::size_t i = 0; i < 64; ++i) files[0].contents[2600000 + i] ^= 0x5a;
  return files;
}

TEST_F(DeltaPatchNowTest, AnUpdateFetchesOnlyTheChangedChunksAndSmallFilesWhole) {
  Publish(1, Release1());
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  std::optional<Report> fresh = RunPatchNow();
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh->values["result"], "ok") << fresh->text;
  ExpectReleaseInstalled(Release1());
  // A fresh install comes from the chunks too, compressed where that pays.
  EXPECT_EQ(server.RequestCount(kPackUrl), 0);
  // The noise alone takes 1500000 bytes, so staying under 2400000 of the pack's 3000000 needs the
  // text half to arrive compressed.
  EXPECT_LT(Value(*fresh, "fetched"), 2400000u);
  EXPECT_EQ(Value(*fresh, "reused"), 0u);

  Publish(2, Release2());
  // The server keeps counting across runs, so the update's requests are the difference from here.
  const int requestsBefore = server.TotalRequests();
  std::optional<Report> update = RunPatchNow();
  ASSERT_TRUE(update);
  ASSERT_EQ(update->values["result"], "ok") << update->text;
  // Only the pack is needed; readme.txt is the same in both releases.
  EXPECT_EQ(update->values["needed"], "1");
  ExpectReleaseInstalled(Release2());
  EXPECT_EQ(server.RequestCount(kPackUrl), 0);
  // The manifest, the index, the changed group's part and one or two chunks.
  EXPECT_LE(server.TotalRequests() - requestsBefore, 5);
  EXPECT_LT(Value(*update, "fetched"), 100000u);
  // With about 90 chunks in 3000000 bytes, one chunk is some 33 KB. The 64 changed bytes touch one
  // or two, and the rest comes from the installed pack.
  EXPECT_GT(Value(*update, "reused"), 2900000u);
}

TEST_F(DeltaPatchNowTest, EveryFaultOfTheDeltaPathFallsBackToTheWholeFileOnce) {
  Publish(1, Release1());
  // Listed before release 2 is published, so that the differences below are exactly the objects
  // release 2 adds. A fault has to hit one of these, since an update does not ask for the others.
  const std::set<std::string> chunks1 = StoreObjects("chunks");
  const std::set<std::string> parts1 = StoreObjects("parts");
  const std::set<std::string> indexes1 = StoreObjects("indexes");
  {
    TestHttpServer server(server_root_.path());
    WriteSettingsForUrl(server.Url("/"));
    ASSERT_TRUE(RunPatchNow());
    ExpectReleaseInstalled(Release1());
  }
  Publish(2, Release2());
  const std::vector<std::string> newChunks = Added(chunks1, StoreObjects("chunks"));
  const std::vector<std::string> newParts = Added(parts1, StoreObjects("parts"));
  const std::vector<std::string> newIndexes = Added(indexes1, StoreObjects("indexes"));
  ASSERT_FALSE(newChunks.empty());
  // The change lies within one group, so one new part and one new index are expected; the cases
  // below use the first of each.
  ASSERT_EQ(newParts.size(), 1u);
  ASSERT_EQ(newIndexes.size(), 1u);
  // A compressed chunk of the change, for the fault of a damaged frame.
  std::string frameChunk;
  // Which new chunks are compressed depends on the data. With none, the name stays empty and the
  // case that needs one is left out.
  for (const std::string& path : newChunks) {
    if (path.ends_with(".zst")) frameChunk = path;
  }
  const std::string v1Pack = Release1()[0].contents;

  HttpBehaviour truncated;
  truncated.truncateAt = 100;
  truncated.truncateKeepsLength = true;
  struct Case {
    const char* name;
    std::string path;
    HttpBehaviour behaviour;
    std::optional<std::string> body;  // served instead of the object
  };
  // Each stage of the delta path, index, part and chunk, is tried both missing and with wrong
  // content.
  std::vector<Case> cases = {
      {"index missing", newIndexes[0], Answering(404), std::nullopt},
      {"index of other bytes", newIndexes[0], {}, std::string(1000, 'x')},
      {"part missing", newParts[0], Answering(404), std::nullopt},
      {"part of other bytes", newParts[0], {}, std::string(38, 'p')},
      {"chunk missing", newChunks[0], Answering(404), std::nullopt},
      {"chunk broken off", newChunks[0], truncated, std::nullopt},
      {"chunk of other bytes", newChunks[0], {}, std::string(70000, 'c')},
  };
  if (!frameChunk.empty()) {
    std::string damaged = miren::testing::ReadTestFile(server_root_.path() + frameChunk.substr(1));
    // One byte in the middle changes, so the object keeps its length and most of its frame.
    damaged[damaged.size() / 2] ^= 0x33;
    cases.push_back({"chunk that does not decompress", frameChunk, {}, damaged});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to release 1 in place, as an earlier run left it.
    miren::testing::WriteTestFile(game_.path(), kPack, v1Pack);
    // After the first case, these records describe the release 2 that the case before installed,
    // while the pack has just been put back to release 1.
    std::filesystem::remove(game_.Native("launcher/filecache.txt"));
    std::filesystem::remove(game_.Native("launcher/version.txt"));
    // A new server for each case starts its counts at zero and carries no fault over from the case
    // before.
    TestHttpServer server(server_root_.path());
    server.SetBehaviour(c.path, c.behaviour);
    if (c.body) server.SetBody(c.path, *c.body);
    WriteSettingsForUrl(server.Url("/"));
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "ok") << report->text;
    ExpectReleaseInstalled(Release2());
    // The run still ends well, with the pack fetched whole exactly once.
    EXPECT_EQ(server.RequestCount(kPackUrl), 1);
    // The faulty object was really asked for, and only once: the launcher falls back instead of
    // trying it again.
    EXPECT_EQ(server.RequestCount(c.path), 1);
  }
}

TEST_F(DeltaPatchNowTest, AnIndexBeyondTheLimitsOrDeltaOffMeansTheWholeFile) {
  Publish(1, Release1());
  std::string manifest = miren::testing::ReadTestFile(server_root_.path() + "manifest.txt");
  const std::size_t line = manifest.find("delta ");
  ASSERT_NE(line, std::string::npos);
  // After "delta " come 64 hash digits and a space, so the size field starts at line + 71. The
  // search from there finds the space that ends it.
  const std::size_t size = manifest.find(' ', line + 6 + 64 + 1);
  // Only the size in the manifest changes. The stored index stays intact, so the announced size
  // alone must rule it out.
  manifest.replace(line + 6 + 65, size - (line + 6 + 65), "99999999999");
  TestHttpServer server(server_root_.path());
  server.SetBody("/manifest.txt", manifest);
  WriteSettingsForUrl(server.Url("/"));
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->text;
  ExpectReleaseInstalled(Release1());
  EXPECT_EQ(server.RequestCount(kPackUrl), 1);
  EXPECT_EQ(server.TotalRequests(), 3);  // the manifest and the two files: no index asked for

  // readme.txt lies outside data and stays, so only the pack has to be fetched again.
  std::filesystem::remove_all(game_.Native("data"));
  std::filesystem::remove(game_.Native("launcher/filecache.txt"));
  TestHttpServer plain(server_root_.path());
  // The same release from its unchanged manifest, this time with delta switched off in the
  // settings.
  WriteSettingsForUrl(plain.Url("/"), "Delta = 0\r\n");
  report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->values["result"], "ok") << report->text;
  EXPECT_EQ(plain.RequestCount(kPackUrl), 1);
  EXPECT_EQ(plain.TotalRequests(), 2);  // the manifest and the pack; readme.txt is in place
}

TEST_F(DeltaPatchNowTest, ARenamedFileIsCopiedFromDisk) {
  // Noise only, so the content cannot shrink and a download of it would show in the fetched
  // figure.
  const std::string contents = PackContents(400000, 0, 7);
  Publish(1, {{"data\\old name.bin", contents}});
  TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.Url("/"));
  ASSERT_TRUE(RunPatchNow());
  // Publishing clears the release's data folder first, so release 2 holds the new name only, while
  // the game folder still has the file under the old one.
  Publish(2, {{"data\\new name.bin", contents}});
  const int requestsBefore = server.TotalRequests();
  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  ASSERT_EQ(report->values["result"], "ok") << report->text;
  EXPECT_EQ(GameFile("data\\new name.bin"), contents);
  EXPECT_EQ(server.TotalRequests(), requestsBefore + 1);  // the manifest only
  EXPECT_EQ(Value(*report, "fetched"), 0u);
  // All 400000 bytes count as reused, and the manifest request does not count as fetched.
  EXPECT_EQ(Value(*report, "reused"), contents.size());
}

// A reader of the format without "delta" lines installs the same release from
// the whole files: the store changes nothing for it.
TEST_F(DeltaPatchNowTest, WholeFilesStayWhereTheyWereForOtherClients) {
  Publish(1, Release1());
  for (const ReleaseFile& file : Release1()) {
    std::string path = file.path;
    // The manifest names files with backslashes; the served folder uses forward slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(miren::testing::ReadTestFile(server_root_.path() + path), file.contents);
  }
  const std::string manifest = miren::testing::ReadTestFile(server_root_.path() + "manifest.txt");
  // The line break in the search makes sure that a line starts with "delta", not just that the
  // word occurs somewhere.
  EXPECT_NE(manifest.find("\ndelta "), std::string::npos);
  // This compares the first line of each kind. The check above is needed too: a missing delta line
  // would give npos and pass here.
  EXPECT_LT(manifest.find("file "), manifest.find("delta "));
}

}  // namespace
}  // namespace miren
