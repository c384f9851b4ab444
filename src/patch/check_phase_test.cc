#include "patch/check_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "patch/local_state.h"
#include "patch/manifest.h"
#include "patch/patch_run.h"
#include "platform/file_digest.h"
#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::Md5Hex;
using miren::testing::QueueMessageTarget;
using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;

// What a game file is like before the check, against its release.
enum class Kind {
  kCached,            // as released, and the cache vouches for it
  kCachedButChanged,  // other bytes of the same size, time kept: the cache still vouches
  kResized,           // other size
  kMissing,
  kChangedNewTime,  // other bytes of the same size with a newer time than the cache holds
  kUncached,        // as released, no cache entry: hashed
};
constexpr Kind kKinds[] = {Kind::kCached,  Kind::kCachedButChanged, Kind::kResized,
                           Kind::kMissing, Kind::kChangedNewTime,   Kind::kUncached};

bool NeededWithout(Kind kind) {
  return kind == Kind::kResized || kind == Kind::kMissing || kind == Kind::kChangedNewTime;
}
bool NeededWithForce(Kind kind) { return NeededWithout(kind) || kind == Kind::kCachedButChanged; }

struct CheckedFile {
  ReleaseFile release;
  Kind kind;
};

// A game folder whose files are of every kind in turn, behind one large file
// that is still being hashed while the small ones after it are decided.
class CheckFixture {
 public:
  CheckFixture() {
    files_.push_back({{"big.bin", std::string(6 << 20, 'B')}, Kind::kUncached});
    for (int i = 0; i < 60; ++i) {
      const Kind kind = kKinds[i % 6];
      files_.push_back({{"data\\" + std::to_string(i % 7) + "\\f" + std::to_string(i) + ".bin",
                         "release " + std::to_string(i) + std::string(100 + i, 'r')},
                        kind});
    }
    // A path listed twice is needed once.
    files_.push_back(files_[3]);
    std::vector<ReleaseFile> release;
    for (const CheckedFile& file : files_) release.push_back(file.release);
    EXPECT_TRUE(ParseManifest(miren::testing::ManifestText(1, release), &manifest_));

    FileCache cache;
    for (size_t i = 0; i + 1 < files_.size(); ++i) Lay(files_[i], &cache);
    SaveFileCache(game_.path(), manifest_.files, cache);
  }

  const std::vector<CheckedFile>& files() const { return files_; }
  const PatchManifest& manifest() const { return manifest_; }
  const std::string& folder() const { return game_.path(); }
  std::string Native(const std::string& path) const { return game_.Native(path); }

 private:
  void Lay(const CheckedFile& file, FileCache* cache) {
    const std::string& released = file.release.contents;
    std::string contents = released;
    if (file.kind == Kind::kMissing) return;
    if (file.kind == Kind::kResized) contents += "+";
    if (file.kind == Kind::kCachedButChanged || file.kind == Kind::kChangedNewTime) {
      contents[0] = 'X';
    }
    miren::testing::WriteTestFile(game_.path(), file.release.path, contents);
    platform::FileAttributes attributes;
    ASSERT_TRUE(platform::GetFileAttributes(game_.Native(file.release.path), &attributes));
    if (file.kind == Kind::kUncached || file.kind == Kind::kResized) return;
    FileCacheEntry entry;
    entry.size = attributes.size;
    entry.lastWriteTime =
        attributes.lastWriteTime - (file.kind == Kind::kChangedNewTime ? 10'000'000 : 0);
    entry.md5 = Md5Hex(released);
    cache->Set(LowerAscii(file.release.path), entry);
  }

  ScopedTempDir game_;
  std::vector<CheckedFile> files_;
  PatchManifest manifest_;
};

// A run's inputs: messages to `window`, files from `baseUrl`.
PatchRunContext Context(MessageTarget* window, const std::string& baseUrl,
                        const std::string& gameFolder, const PatchManifest& manifest,
                        std::int32_t checkThreads) {
  PatchRunContext context;
  context.window = window;
  context.baseUrl = baseUrl;
  context.gameFolder = gameFolder;
  context.manifest = manifest;
  context.checkThreads = checkThreads;
  return context;
}

struct CheckRun {
  CheckOutcome outcome;
  FileCache cache;
  std::vector<PatchProgress> messages;
};

CheckRun Check(const CheckFixture& fixture, std::int32_t threads, bool force) {
  CheckRun run;
  LoadFileCache(fixture.folder(), &run.cache);
  QueueMessageTarget target;
  PatchRunContext context = Context(&target, "", fixture.folder(), fixture.manifest(), threads);
  context.force = force;
  run.outcome = CheckManifestFiles(context, &run.cache);
  while (target.Pending() > 0) {
    std::optional<Message> message = target.Wait();
    EXPECT_EQ(message->id, kMsgPatchProgress);
    run.messages.push_back(static_cast<const PatchProgress&>(*message->record));
  }
  return run;
}

TEST(CheckPhaseTest, SameVerdictsCacheAndMessagesOnOneThreadAndOnSixteen) {
  const CheckFixture fixture;
  const std::vector<CheckedFile>& files = fixture.files();
  const auto total = static_cast<std::int32_t>(files.size());
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "full check" : "cache trusted");
    ManifestFileIndexes expected;
    std::uint64_t expectedBytes = 0;
    for (size_t i = 0; i + 1 < files.size(); ++i) {
      if (force ? NeededWithForce(files[i].kind) : NeededWithout(files[i].kind)) {
        expected.push_back(i);
        expectedBytes += files[i].release.contents.size();
      }
    }

    const CheckRun one = Check(fixture, 1, force);
    for (const std::int32_t threads : {1, 16}) {
      SCOPED_TRACE(threads);
      const CheckRun run = threads == 1 ? one : Check(fixture, threads, force);
      EXPECT_FALSE(run.outcome.cancelled);
      EXPECT_EQ(run.outcome.needed, expected);
      EXPECT_EQ(run.outcome.bytesTotal, expectedBytes);

      // One message per file, in manifest order.
      ASSERT_EQ(run.messages.size(), files.size());
      for (std::int32_t i = 0; i < total; ++i) {
        const PatchProgress& progress = run.messages[static_cast<size_t>(i)];
        EXPECT_EQ(progress.index, i + 1);
        EXPECT_EQ(progress.total, total);
        EXPECT_EQ(progress.name, files[static_cast<size_t>(i)].release.path);
        EXPECT_TRUE(progress.checking);
        EXPECT_EQ(progress.bytesDone, 0u);
        EXPECT_EQ(progress.bytesTotal, 0u);
      }

      // What was hashed is in the cache with the digest of what is on disk.
      ASSERT_EQ(run.cache.size(), one.cache.size());
      for (const auto& [key, entry] : one.cache) {
        SCOPED_TRACE(key);
        const auto it = run.cache.find(key);
        ASSERT_NE(it, run.cache.end());
        EXPECT_EQ(it->second.md5, entry.md5);
        EXPECT_EQ(it->second.size, entry.size);
        EXPECT_EQ(it->second.lastWriteTime, entry.lastWriteTime);
      }
    }

    for (size_t i = 0; i + 1 < files.size(); ++i) {
      const CheckedFile& file = files[i];
      SCOPED_TRACE(file.release.path);
      const auto it = one.cache.find(LowerAscii(file.release.path));
      const bool hashed = file.kind == Kind::kUncached || file.kind == Kind::kChangedNewTime ||
                          (force && file.kind != Kind::kMissing && file.kind != Kind::kResized);
      if (file.kind == Kind::kMissing || file.kind == Kind::kResized) {
        EXPECT_EQ(it, one.cache.end());
      } else if (hashed) {
        ASSERT_NE(it, one.cache.end());
        EXPECT_EQ(it->second.md5, platform::ComputeFileMd5(fixture.Native(file.release.path)));
      } else {
        ASSERT_NE(it, one.cache.end());
        EXPECT_EQ(it->second.md5, Md5Hex(file.release.contents));  // vouched, never read
      }
    }
  }
}

TEST(CheckThreadCountTest, OnePerProcessorUpToSixteen) {
  const struct {
    unsigned processors;
    std::int32_t threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {15, 15}, {16, 16}, {64, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.processors);
    EXPECT_EQ(CheckThreadCount(c.processors), c.threads);
  }
}

// Cancels the run once the check phase posted a given file's message.
class CheckCancellingTarget final : public MessageTarget {
 public:
  CheckCancellingTarget(std::int32_t atIndex, RunCancel* cancel)
      : atIndex_(atIndex), cancel_(cancel) {}
  bool Post(Message message) override {
    const auto& progress = static_cast<const PatchProgress&>(*message.record);
    EXPECT_TRUE(progress.checking) << "a download began after a cancel";
    EXPECT_GT(progress.index, lastIndex_);
    lastIndex_ = progress.index;
    if (progress.index == atIndex_) cancel_->Request();
    return true;
  }

 private:
  std::int32_t atIndex_;
  RunCancel* cancel_;
  std::int32_t lastIndex_ = 0;
};

TEST(CheckPhaseTest, CancelDuringAParallelCheckSavesWhatWasHashed) {
  // Cancel while the first (large) file is still being hashed, and later
  // while small ones are.
  for (const std::int32_t cancelAt : {1, 30}) {
    SCOPED_TRACE(cancelAt);
    ScopedTempDir serverRoot;
    ScopedTempDir game;
    miren::testing::TestHttpServer server(serverRoot.path());
    // Files that take a while to hash, so a check that ran ahead of its
    // threads would cancel before they are decided.
    std::vector<ReleaseFile> release = {{"big.bin", std::string(16 << 20, 'b')}};
    for (const ReleaseFile& file : miren::testing::GeneratedFiles(80, {1 << 20, 30000})) {
      release.push_back(file);
    }
    PatchManifest manifest;
    ASSERT_TRUE(
        ParseManifest(miren::testing::WriteRelease(serverRoot.path(), 9, release), &manifest));
    // Every fifth file is missing; the others are in place with no cache.
    for (size_t i = 0; i < release.size(); ++i) {
      if (i % 5 != 4)
        miren::testing::WriteTestFile(game.path(), release[i].path, release[i].contents);
    }
    WriteLocalVersion(game.path(), 8);

    PatchRunContext context = Context(nullptr, server.BaseUrl(), game.path(), manifest, 16);
    CheckCancellingTarget target(cancelAt, context.cancel.get());
    context.window = &target;
    PatchResult result;
    EXPECT_FALSE(RunPatch(context, &result));

    EXPECT_EQ(result.error, "update cancelled");
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server.TotalRequests(), 0);
    EXPECT_EQ(ReadLocalVersion(game.path()), 8);
    EXPECT_EQ(ReadPrunedVersion(game.path()), 0);

    // Files before the one whose message was the last are decided, so the
    // ones in place were hashed and their digests saved.
    FileCache saved;
    LoadFileCache(game.path(), &saved);
    std::int32_t missingBefore = 0;
    for (std::int32_t i = 0; i + 1 < cancelAt; ++i) {
      const ReleaseFile& file = release[static_cast<size_t>(i)];
      if (i % 5 == 4) {
        ++missingBefore;
        continue;
      }
      const auto it = saved.find(LowerAscii(file.path));
      ASSERT_NE(it, saved.end()) << file.path;
      EXPECT_EQ(it->second.md5, Md5Hex(file.contents));
    }
    for (const auto& [key, entry] : saved) {
      const auto it = std::find_if(release.begin(), release.end(),
                                   [&](const ReleaseFile& f) { return LowerAscii(f.path) == key; });
      ASSERT_NE(it, release.end()) << key;
      EXPECT_EQ(entry.md5, Md5Hex(it->contents)) << key;
    }
    // Needed counts the missing files found so far, never more than exist.
    EXPECT_GE(result.needed, missingBefore);
    EXPECT_LE(result.needed, static_cast<std::int32_t>(release.size() / 5));
  }
}

TEST(CheckPhaseTest, ParallelCheckThenDownloadsWhatDiffers) {
  ScopedTempDir serverRoot;
  ScopedTempDir game;
  miren::testing::TestHttpServer server(serverRoot.path());
  const std::vector<ReleaseFile> release = miren::testing::GeneratedFiles(120, {100, 5000, 70000});
  PatchManifest manifest;
  ASSERT_TRUE(
      ParseManifest(miren::testing::WriteRelease(serverRoot.path(), 4, release), &manifest));
  for (size_t i = 0; i < release.size(); ++i) {
    std::string contents = release[i].contents;
    if (i % 4 == 0) contents += "!";  // a different size: fetched again
    if (i % 4 != 1) miren::testing::WriteTestFile(game.path(), release[i].path, contents);
  }

  QueueMessageTarget target;
  PatchRunContext context = Context(&target, server.BaseUrl(), game.path(), manifest, 16);
  context.workerCount = 8;
  PatchResult result;
  ASSERT_TRUE(RunPatch(context, &result)) << result.error;
  EXPECT_EQ(result.needed, 60);
  EXPECT_EQ(result.downloaded, 60);
  EXPECT_EQ(server.TotalRequests(), 60);

  // Every checking message, in order, comes before the first download message.
  std::int32_t checked = 0;
  bool downloading = false;
  while (target.Pending() > 0) {
    std::optional<Message> message = target.Wait();
    const auto& progress = static_cast<const PatchProgress&>(*message->record);
    if (progress.checking) {
      EXPECT_FALSE(downloading);
      EXPECT_EQ(progress.index, ++checked);
    } else {
      downloading = true;
    }
  }
  EXPECT_EQ(checked, 120);
  EXPECT_TRUE(downloading);
  for (const ReleaseFile& file : release) {
    EXPECT_EQ(miren::testing::ReadTestFile(game.Native(file.path)), file.contents) << file.path;
  }
}

}  // namespace
}  // namespace miren
