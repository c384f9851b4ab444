#include "patch/download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "common/text.h"
#include "patch/download_test_fixture.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sha256.h"
#include "tests/support/gzip_fixtures.h"

namespace miren {
namespace {

using namespace download_testing;

// The cache entry under `key`; a missing one fails the test.
FileCacheEntry CachedEntry(const FileCache& cache, std::string_view key) {
  const auto it = cache.find(key);
  if (it == cache.end()) {
    ADD_FAILURE() << "no cache entry for " << key;
    return {};
  }
  return (*it).second;
}

using namespace std::chrono_literals;

TEST_F(DownloadTest, StreamsTheFileIntoPlaceAndCountsItsBytes) {
  const std::string body = PatternBody(300000);
  const ManifestFile entry = Serve("Game Data\\sub dir\\file+1.bin", body);
  std::string error;
  ASSERT_TRUE(Download(entry, &error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(ReadTestFile(Target(entry)) == body);
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
  EXPECT_FALSE(PathExists(Target(entry) + ".old"));
  EXPECT_EQ(shared_.bytesDone.load(), body.size());
  EXPECT_GE(ProgressProbe::reports.load(), 1);
}

TEST_F(DownloadTest, AFileTheServerSendsCompressedIsStoredAsSent) {
  // The manifest's digest is of the bytes the server keeps, so they are
  // what lands on disk; nothing asks for them compressed either.
  const ManifestFile entry = Serve("data\\a.gz", miren::testing::GzipOfA());
  HttpBehaviour gzip;
  gzip.contentEncoding = "gzip";
  server_.SetBehaviour(UrlPath(entry.path), gzip);
  std::string error;
  ASSERT_TRUE(Download(entry, &error)) << error;
  EXPECT_EQ(ReadTestFile(Target(entry)), miren::testing::GzipOfA());
  const auto request = server_.LastRequest(UrlPath(entry.path));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->headers.count("accept-encoding"), 0u);
}

TEST_F(DownloadTest, OverwritesALeftoverPartAndAReadOnlyTarget) {
  const ManifestFile entry = Serve("data\\a.bin", "new contents");
  WriteTestFile(game_.path(), "data/a.bin.part", PatternBody(100000));
  WriteTestFile(game_.path(), "data/a.bin", "old contents, longer than the new ones");
  miren::testing::SetReadOnly(Target(entry));
  std::string error;
  ASSERT_TRUE(Download(entry, &error)) << error;
  EXPECT_EQ(ReadTestFile(Target(entry)), "new contents");
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
}

TEST_F(DownloadTest, AnEmptyFileDownloadsToAnEmptyTarget) {
  const ManifestFile entry = Serve("empty.dat", "");
  EXPECT_EQ(entry.md5, kEmptyMd5);
  std::string error;
  ASSERT_TRUE(DownloadAndVerify(*internet_, entry, shared_, &error)) << error;
  EXPECT_TRUE(PathExists(Target(entry)));
  EXPECT_EQ(ReadTestFile(Target(entry)), "");
  EXPECT_EQ(shared_.bytesDone.load(), 0u);
  EXPECT_EQ(CachedEntry(cache_, "empty.dat").md5, kEmptyMd5);
}

// Progress never goes back: what arrived stays counted.
TEST_F(DownloadTest, FailuresLeaveNoPartOfASmallFileAndKeepWhatArrivedCounted) {
  const std::string body = PatternBody(400000);
  struct Case {
    const char* name;
    HttpBehaviour behaviour;
    std::string expectedPrefix;  // followed by the URL
    std::uint64_t counted;       // bytes that arrived before the failure
  };
  HttpBehaviour missing;
  missing.status = 404;
  HttpBehaviour dropped;
  dropped.truncateAt = 150000;
  dropped.truncateKeepsLength = true;
  HttpBehaviour stalled;
  stalled.stall = 60s;
  stalled.stallAfterBytes = 200000;
  const Case cases[] = {
      {"404", missing, "", 0},
      {"dropped connection", dropped, "download interrupted: ", 150000},
      {"stalled body", stalled, "download interrupted: ", 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestFile entry = Serve("f.bin", body);
    WriteTestFile(game_.path(), "f.bin", "the old file");
    server_.SetBehaviour(UrlPath(entry.path), c.behaviour);
    shared_.bytesDone = 0;
    std::string error;
    EXPECT_FALSE(Download(entry, &error));
    EXPECT_EQ(error, c.expectedPrefix.empty() ? Url(entry) + " returned HTTP 404"
                                              : c.expectedPrefix + Url(entry));
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_EQ(ReadTestFile(Target(entry)), "the old file");
    EXPECT_EQ(shared_.bytesDone.load(), c.counted);
  }
}

// The MD5 of the body is right in every case: only the strong digest a
// signed manifest gives tells the files apart.
TEST_F(DownloadTest, AStrongDigestThatDiffersKeepsTheOldFile) {
  const std::string body = PatternBody(200000);
  platform::Sha256Digest right{};
  ASSERT_TRUE(platform::ComputeSha256(body.data(), body.size(), &right));
  platform::Sha256Digest wrong = right;
  wrong[31] ^= 1;
  const struct {
    const char* name;
    std::optional<platform::Sha256Digest> sha256;
    bool accepted;
  } cases[] = {
      {"no strong digest", std::nullopt, true},
      {"the body's digest", right, true},
      {"another digest", wrong, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestFile entry = Serve("bin\\game.exe", body);
    entry.sha256 = c.sha256;
    WriteTestFile(game_.path(), "bin/game.exe", "the old file");
    shared_.bytesDone = 0;
    std::string error;
    EXPECT_EQ(Download(entry, &error), c.accepted);
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    if (c.accepted) {
      EXPECT_TRUE(ReadTestFile(Target(entry)) == body);
    } else {
      EXPECT_EQ(error, "checksum mismatch after download: bin\\game.exe");
      EXPECT_EQ(ReadTestFile(Target(entry)), "the old file");
    }
  }
}

TEST_F(DownloadTest, APartThatCannotBeCreatedIsReported) {
  const ManifestFile entry = Serve("a.bin", "abc");
  MakeFolder(game_.path(), "a.bin.part");
  std::string error;
  EXPECT_FALSE(Download(entry, &error));
  EXPECT_EQ(error, "cannot write " + Target(entry) + ".part");
  EXPECT_FALSE(PathExists(Target(entry)));
}

TEST_F(DownloadTest, ATargetThatCannotBeReplacedIsReported) {
  const ManifestFile entry = Serve("busy.bin", PatternBody(5000));
  // A non-empty folder is neither replaced by a file nor moved onto the
  // non-empty folder at the ".old" name.
  WriteTestFile(game_.path(), "busy.bin/inside", "x");
  WriteTestFile(game_.path(), "busy.bin.old/inside", "y");
  std::string error;
  EXPECT_FALSE(Download(entry, &error));
  EXPECT_EQ(error, "cannot replace " + Target(entry) + " (close the game first)");
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
  EXPECT_EQ(ReadTestFile(game_.Native("busy.bin/inside")), "x");
  EXPECT_EQ(shared_.bytesDone.load(), 5000u);
}

TEST_F(DownloadTest, ACancelBeforeOrDuringTheBodyStopsTheDownload) {
  const ManifestFile entry = Serve("c.bin", PatternBody(1000000));
  WriteTestFile(game_.path(), "c.bin", "old");
  for (int cancelAfter : {0, 2}) {
    SCOPED_TRACE(cancelAfter);
    run_.cancel = std::make_shared<RunCancel>();  // a new run
    if (cancelAfter == 0) run_.cancel->Request();
    ProgressProbe::reports = 0;
    ProgressProbe::cancelAfter = cancelAfter;
    shared_.bytesDone = 0;
    std::string error;
    EXPECT_FALSE(Download(entry, &error));
    EXPECT_EQ(error, "update cancelled");
    EXPECT_EQ(ProgressProbe::reports.load(), cancelAfter);
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_EQ(ReadTestFile(Target(entry)), "old");
    // A read may bring less than a whole chunk: no more than the reports' chunks.
    EXPECT_LE(shared_.bytesDone.load(), std::uint64_t{kDownloadChunkBytes} * cancelAfter);
    if (cancelAfter == 0) {
      EXPECT_EQ(shared_.bytesDone.load(), 0u);
    }
  }
}

TEST_F(DownloadTest, VerifiesAndRecordsTheDownloadInTheCache) {
  const std::string body = PatternBody(200000);
  ManifestFile entry = Serve("Data\\Big File.BIN", body);
  std::string error;
  ASSERT_TRUE(DownloadAndVerify(*internet_, entry, shared_, &error)) << error;
  EXPECT_EQ(server_.RequestCount(UrlPath(entry.path)), 1);
  platform::FileAttributes attributes;
  ASSERT_TRUE(platform::GetFileAttributes(Target(entry), &attributes));
  const FileCacheEntry& cached = CachedEntry(cache_, "data\\big file.bin");
  EXPECT_EQ(cached.md5, entry.md5);
  EXPECT_EQ(cached.size, body.size());
  EXPECT_EQ(cached.lastWriteTime, attributes.lastWriteTime);
  EXPECT_EQ(shared_.bytesDone.load(), body.size());
}

TEST_F(DownloadTest, ATruncatedBodyIsFetchedThreeTimesWithPausesThenRejected) {
  const std::string body = PatternBody(100000);
  const ManifestFile entry = Serve("data\\t.bin", body);
  HttpBehaviour truncated;
  truncated.truncateAt = 60000;  // announced as 60000 bytes: a clean but wrong file
  server_.SetBehaviour(UrlPath(entry.path), truncated);
  WriteTestFile(game_.path(), "data/t.bin", "the old file");
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(DownloadAndVerify(*internet_, entry, shared_, &error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(error, "checksum mismatch after download: data\\t.bin");
  EXPECT_EQ(server_.RequestCount(UrlPath(entry.path)), 3);
  // Three attempts, each of 60000 bytes: counted once.
  EXPECT_EQ(shared_.bytesDone.load(), 60000u);
  // The rejected file never took the target's place, so the cache has
  // nothing new to record.
  EXPECT_EQ(ReadTestFile(Target(entry)), "the old file");
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
  EXPECT_TRUE(cache_.empty());
}

TEST_F(DownloadTest, AFileThatFailsTwiceSucceedsOnTheThirdAttempt) {
  // Whatever the first two attempts did, the counter ends with the file's
  // bytes once and the cache with its digest.
  const std::string body = PatternBody(150000);
  HttpBehaviour serverError;
  serverError.status = 500;
  HttpBehaviour truncated;  // a clean but short file: rejected by its digest
  truncated.truncateAt = 90000;
  HttpBehaviour dropped;  // the connection breaks off mid-body
  dropped.truncateAt = 90000;
  dropped.truncateKeepsLength = true;
  const struct {
    const char* name;
    HttpBehaviour behaviour;
  } cases[] = {{"server error", serverError}, {"truncated", truncated}, {"dropped", dropped}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestFile entry = Serve(std::string(c.name) + ".bin", body);
    HttpBehaviour flaky = c.behaviour;
    flaky.times = 2;
    server_.SetBehaviour(UrlPath(entry.path), flaky);
    shared_.bytesDone = 0;
    std::string error;
    ASSERT_TRUE(DownloadAndVerify(*internet_, entry, shared_, &error)) << error;
    EXPECT_EQ(server_.RequestCount(UrlPath(entry.path)), 3);
    EXPECT_TRUE(ReadTestFile(Target(entry)) == body);
    EXPECT_FALSE(PathExists(Target(entry) + ".part"));
    EXPECT_EQ(shared_.bytesDone.load(), body.size());
    EXPECT_EQ(CachedEntry(cache_, LowerAscii(entry.path)).md5, entry.md5);
  }
}

TEST_F(DownloadTest, TheLastAttemptsMessageIsKept) {
  const ManifestFile entry = Serve("gone.bin", "x");
  HttpBehaviour missing;
  missing.status = 404;
  server_.SetBehaviour(UrlPath(entry.path), missing);
  std::string error = "stale";
  EXPECT_FALSE(DownloadAndVerify(*internet_, entry, shared_, &error));
  EXPECT_EQ(error, Url(entry) + " returned HTTP 404");
  EXPECT_EQ(server_.RequestCount(UrlPath(entry.path)), 3);
  EXPECT_TRUE(cache_.empty());
}

TEST_F(DownloadTest, AnAbortedOrCancelledRunFetchesNothing) {
  const ManifestFile entry = Serve("n.bin", "x");
  std::string error;
  shared_.abort = 1;
  EXPECT_FALSE(DownloadAndVerify(*internet_, entry, shared_, &error));
  shared_.abort = 0;
  run_.cancel->Request();
  EXPECT_FALSE(DownloadAndVerify(*internet_, entry, shared_, &error));
  EXPECT_EQ(server_.TotalRequests(), 0);
  EXPECT_FALSE(PathExists(Target(entry)));
}

// A file tried again counts only beyond what it reached, and never past its size.
TEST_F(DownloadTest, TheByteCounterNeverGoesBackNorPassesAFilesSize) {
  const ManifestFile good = Serve("good.bin", PatternBody(70000, 1));
  ManifestFile wrong = Serve("wrong.bin", PatternBody(90000, 2));
  wrong.md5 = kEmptyMd5;  // the server's file never matches
  std::string error;
  EXPECT_TRUE(DownloadAndVerify(*internet_, good, shared_, &error)) << error;
  EXPECT_FALSE(DownloadAndVerify(*internet_, wrong, shared_, &error));
  EXPECT_EQ(shared_.bytesDone.load(), 70000u + 90000u);
}

TEST_F(DownloadTest, WorkersOnOneSharedStateKeepEveryCountAndCacheEntry) {
  constexpr int kWorkers = 6;
  std::vector<ManifestFile> entries;
  std::uint64_t total = 0;
  for (int i = 0; i < kWorkers * 3; ++i) {
    entries.push_back(
        Serve("w\\file" + std::to_string(i) + ".bin", PatternBody(20000 + i * 7919, i)));
    total += entries.back().size;
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      platform::InternetHandle internet = platform::OpenInternetHandle();
      if (!internet) {
        ++failures;
        return;
      }
      for (size_t i = static_cast<size_t>(w); i < entries.size(); i += kWorkers) {
        std::string error;
        if (!DownloadAndVerify(*internet, entries[i], shared_, &error)) ++failures;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(shared_.bytesDone.load(), total);
  EXPECT_EQ(cache_.size(), entries.size());
  for (const ManifestFile& entry : entries) {
    EXPECT_EQ(CachedEntry(cache_, LowerAscii(entry.path)).md5, entry.md5) << entry.path;
  }
}

class CachedDigestTest : public ::testing::Test {
 protected:
  ManifestFile Entry(const std::string& path) {
    ManifestFile entry;
    entry.path = path;
    return entry;
  }
  ScopedTempDir game_;
  FileCache cache_;
};

TEST_F(CachedDigestTest, AMissingFileHasNoDigestAndNoEntry) {
  EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("none.bin"), &cache_, false), "");
  EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("none.bin"), &cache_, true), "");
  EXPECT_TRUE(cache_.empty());
}

TEST_F(CachedDigestTest, ComputesAndRecordsUnderTheLowerCasedPath) {
  WriteTestFile(game_.path(), "Data/A.TXT", "a");
  EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("Data\\A.TXT"), &cache_, false),
            "0cc175b9c0f1b6a831c399e269772661");
  platform::FileAttributes attributes;
  ASSERT_TRUE(platform::GetFileAttributes(game_.Native("Data/A.TXT"), &attributes));
  const FileCacheEntry& cached = CachedEntry(cache_, "data\\a.txt");
  EXPECT_EQ(cached.md5, "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(cached.size, 1u);
  EXPECT_EQ(cached.lastWriteTime, attributes.lastWriteTime);
}

TEST_F(CachedDigestTest, TrustsAMatchingEntryWithoutReadingTheFileUnlessForced) {
  WriteTestFile(game_.path(), "F.bin", "abc");
  const std::filesystem::path path = game_.Native("F.bin");
  const auto written = std::filesystem::last_write_time(path);
  platform::FileAttributes attributes;
  ASSERT_TRUE(platform::GetFileAttributes(path.string(), &attributes));
  cache_["f.bin"] = {attributes.size, attributes.lastWriteTime, "cached digest"};

  // Same size and time, other bytes: only a read would notice.
  WriteTestFile(game_.path(), "F.bin", "xyz");
  std::filesystem::last_write_time(path, written);
  EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("F.bin"), &cache_, false), "cached digest");
  EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("F.bin"), &cache_, true),
            "d16fb36f0911f878998c136191af705e");
  EXPECT_EQ(CachedEntry(cache_, "f.bin").md5, "d16fb36f0911f878998c136191af705e");
}

TEST_F(CachedDigestTest, AChangedSizeOrTimeIsHashedAgain) {
  WriteTestFile(game_.path(), "f.bin", "abc");
  platform::FileAttributes attributes;
  ASSERT_TRUE(platform::GetFileAttributes(game_.Native("f.bin"), &attributes));
  struct Case {
    std::uint64_t size;
    std::uint64_t time;
  };
  const Case cases[] = {{attributes.size + 1, attributes.lastWriteTime},
                        {attributes.size, attributes.lastWriteTime - 1}};
  for (const Case& c : cases) {
    cache_["f.bin"] = {c.size, c.time, "stale"};
    EXPECT_EQ(GetCachedFileMd5(game_.path(), Entry("f.bin"), &cache_, false),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CachedEntry(cache_, "f.bin").size, 3u);
    EXPECT_EQ(CachedEntry(cache_, "f.bin").lastWriteTime, attributes.lastWriteTime);
  }
}

TEST(CreateParentFoldersTest, CreatesEveryFolderAboveThePath) {
  ScopedTempDir root;
  CreateParentFolders(root.Native("a/b c/d/x.bin"));
  EXPECT_TRUE(std::filesystem::is_directory(root.Native("a/b c/d")));
  EXPECT_FALSE(PathExists(root.Native("a/b c/d/x.bin")));
  CreateParentFolders(root.Native("e/f/"));  // a last separator names no folder
  EXPECT_TRUE(std::filesystem::is_directory(root.Native("e")));
  EXPECT_FALSE(PathExists(root.Native("e/f")));
  CreateParentFolders(root.Native("a/b c/y.bin"));  // existing folders are fine
  EXPECT_TRUE(std::filesystem::is_directory(root.Native("a/b c")));
}

}  // namespace
}  // namespace miren
