/*
 * Drives whole patch runs against a real loopback server and checks what they leave behind. A
 * release is written under the server's root and parsed into a manifest, and a run brings a
 * temporary game folder up to it. The tests then compare the result record, the files and launcher
 * state on disk, and the server's request counts. Runs go three ways: headless, directly through
 * RunPatch with a message target, or on their own thread through StartPatchRun, where queued
 * messages and the run-finished event tell the test how far the run has got. The last two tests
 * check the worker arithmetic alone.
 */
#include "patch/patch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/text.h"
#include "patch/local_state.h"
#include "patch/manifest.h"
#include "patch/run_finished_event.h"
#include "platform/file_lock.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::HttpBehaviour;
using miren::testing::QueueMessageTarget;
using miren::testing::ReleaseFile;
using miren::testing::ScopedTempDir;
using miren::testing::TestHttpServer;

using miren::testing::Answering;

// The cast is unchecked, so the caller must know that the message is a kMsgPatchProgress. The
// reference points into the message's record, so the message has to stay alive while it is used.
const PatchProgress& ProgressOf(const Message& message) {
  return static_cast<const PatchProgress&>(*message.record);
}

// A release on a real loopback server and an empty game folder beside it.
class PatchRunTest : public ::testing::Test {
 protected:
  // Writes the files under the server's root and parses the manifest text that WriteRelease
  // returns, so a run gets its manifest directly and the server sees no request for it. It uses
  // EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a value.
  PatchManifest Publish(std::int32_t version, const std::vector<ReleaseFile>& files) {
    PatchManifest manifest;
    EXPECT_TRUE(ParseManifest(miren::testing::WriteRelease(server_root_.path(), version, files),
                              &manifest));
    return manifest;
  }

  // Passes no progress target, so a test using this judges the run by its result, the game folder
  // and the server's request counts.
  bool Run(const PatchManifest& manifest, std::int32_t threads, PatchResult* result,
           bool force = false) {
    return RunPatchHeadless(server_.BaseUrl(), game_.path(), manifest, force, threads, result);
  }

  // Runs with `target` receiving the messages, on the calling thread.
  bool RunWithTarget(const PatchManifest& manifest, std::int32_t threads, MessageTarget* target,
                     PatchResult* result) {
    PatchRunContext context;
    context.window = target;
    context.baseUrl = server_.BaseUrl();
    context.gameFolder = game_.path();
    context.manifest = manifest;
    context.workerCount = ClampWorkerCount(threads);
    // Shares the fixture's cancel with the run, which lets a message target stop the run from
    // inside Post while this thread is still busy in RunPatch.
    context.cancel = cancel_;
    return RunPatch(context, result);
  }

  std::string GameFile(const std::string& path) const {
    return miren::testing::ReadTestFile(game_.Native(path));
  }

  // The declaration order matters: server_ is built from server_root_.path(), so the root must
  // come first. Members are destroyed in reverse, so the server goes before the folders it serves
  // and fills.
  ScopedTempDir server_root_;
  ScopedTempDir game_;
  TestHttpServer server_{server_root_.path()};
  std::shared_ptr<RunCancel> cancel_ = std::make_shared<RunCancel>();  // of RunWithTarget's runs
};

// Tests rely on its shape: four files, one of them empty, one with a space in its name, mixed
// case, and subfolders. The contents of readme.txt and Map 01.dat are replaced elsewhere by text
// of the same length, so changing them means changing those tests too.
const std::vector<ReleaseFile> kSmallRelease = {
    {"GameClient.exe", std::string(3000, 'g')},
    {"data\\Map 01.dat", "map data"},
    {"data\\sub\\empty.bin", ""},
    {"readme.txt", "hello"},
};

TEST_F(PatchRunTest, BringsAnEmptyFolderUpToDate) {
  const PatchManifest manifest = Publish(1042, kSmallRelease);
  PatchResult result;
  ASSERT_TRUE(Run(manifest, 4, &result)) << result.error;

  EXPECT_EQ(result.version, 1042);
  EXPECT_EQ(result.needed, 4);
  EXPECT_EQ(result.downloaded, 4);
  EXPECT_EQ(result.pruned, 0);
  EXPECT_EQ(result.error, "");
  for (const ReleaseFile& file : kSmallRelease) {
    SCOPED_TRACE(file.path);
    EXPECT_EQ(GameFile(file.path), file.contents);
    // A file is downloaded under its name plus ".part", so one left here would mean a download
    // that never reached its final name.
    EXPECT_FALSE(miren::testing::PathExists(game_.Native(file.path + ".part")));
  }
  EXPECT_EQ(ReadLocalVersion(game_.path()), 1042);
  EXPECT_EQ(ReadPrunedVersion(game_.path()), 1042);

  FileCache cache;
  LoadFileCache(game_.path(), &cache);
  ASSERT_EQ(cache.size(), kSmallRelease.size());
  for (const ManifestFile& file : manifest.files) {
    SCOPED_TRACE(file.path);
    // The cache is keyed by the lower-cased path: GameClient.exe from the manifest is found as
    // gameclient.exe. A lookup with the manifest's own spelling would miss it.
    const auto entry = cache.find(LowerAscii(file.path));
    ASSERT_NE(entry, cache.end());
    EXPECT_EQ(entry->second.md5, file.md5);
    EXPECT_EQ(entry->second.size, file.size);
  }
}

TEST_F(PatchRunTest, SecondRunTrustsTheCacheAndFetchesNothing) {
  const PatchManifest manifest = Publish(7, kSmallRelease);
  PatchResult first;
  ASSERT_TRUE(Run(manifest, 4, &first)) << first.error;
  const int requestsAfterFirst = server_.TotalRequests();

  // Same size, same time, other bytes: only a run that reads the file sees it.
  const std::string path = game_.Native("readme.txt");
  // The time has to be read before the write, which would change it, and is put back afterwards.
  // With size and time both as cached, the run has no sign of the change.
  const auto time = std::filesystem::last_write_time(path);
  miren::testing::WriteTestFile(game_.path(), "readme.txt", "HELLO");
  std::filesystem::last_write_time(path, time);

  PatchResult second;
  ASSERT_TRUE(Run(manifest, 4, &second)) << second.error;
  EXPECT_EQ(second.needed, 0);
  EXPECT_EQ(second.downloaded, 0);
  EXPECT_EQ(second.version, 7);
  // The request count is compared with the one taken after the first run, because the server
  // counts over the whole test. The altered bytes still being there below shows that the file was
  // not read again.
  EXPECT_EQ(server_.TotalRequests(), requestsAfterFirst);
  EXPECT_EQ(GameFile("readme.txt"), "HELLO");

  // A full check does not trust the cache.
  PatchResult forced;
  ASSERT_TRUE(Run(manifest, 4, &forced, /*force=*/true)) << forced.error;
  EXPECT_EQ(forced.needed, 1);
  EXPECT_EQ(forced.downloaded, 1);
  EXPECT_EQ(GameFile("readme.txt"), "hello");
}

TEST_F(PatchRunTest, FileChangedInPlaceWithANewTimeIsFetchedAgain) {
  const PatchManifest manifest = Publish(3, kSmallRelease);
  PatchResult first;
  ASSERT_TRUE(Run(manifest, 2, &first)) << first.error;

  const std::string path = game_.Native("data/Map 01.dat");
  const auto time = std::filesystem::last_write_time(path);
  miren::testing::WriteTestFile(game_.path(), "data\\Map 01.dat", "MAP DATA");
  // "MAP DATA" has the same eight bytes of length as "map data", so the time is the one thing that
  // gives the change away. It is set explicitly because the write alone might fall within the same
  // time step as the first run.
  std::filesystem::last_write_time(path, time + std::chrono::seconds(10));

  PatchResult second;
  ASSERT_TRUE(Run(manifest, 2, &second)) << second.error;
  EXPECT_EQ(second.needed, 1);
  EXPECT_EQ(second.downloaded, 1);
  // One request from each run: the first fetched the file into an empty folder, the second
  // replaced the changed copy.
  EXPECT_EQ(server_.RequestCount("/data/Map 01.dat"), 2);
  EXPECT_EQ(GameFile("data\\Map 01.dat"), "map data");
}

TEST_F(PatchRunTest, MissingFileFailsTheRunAfterThreeAttempts) {
  // An older version is planted so that the check after the run can tell "left alone" (5) from
  // "never written" (0) and from "wrongly advanced" (6).
  WriteLocalVersion(game_.path(), 5);
  const PatchManifest manifest = Publish(6, {
                                                {"big.bin", std::string(5000, 'b')},
                                                {"mid.bin", std::string(4000, 'm')},
                                                {"lost.bin", "tiny"},
                                            });
  server_.SetBehaviour("/lost.bin", Answering(404));

  PatchResult result;
  // One worker takes the files largest first, so the lost one comes last.
  EXPECT_FALSE(Run(manifest, 1, &result));
  EXPECT_EQ(result.error, server_.Url("/lost.bin") + " returned HTTP 404");
  EXPECT_EQ(result.needed, 3);
  EXPECT_EQ(result.downloaded, 2);
  EXPECT_EQ(result.pruned, 0);
  // All three attempts go to the same URL, and the 404 is reported once they are used up. The two
  // larger files were finished by then, hence downloaded is 2 of 3.
  EXPECT_EQ(server_.RequestCount("/lost.bin"), 3);

  EXPECT_EQ(GameFile("big.bin"), std::string(5000, 'b'));
  EXPECT_EQ(GameFile("mid.bin"), std::string(4000, 'm'));
  EXPECT_EQ(ReadLocalVersion(game_.path()), 5);
  EXPECT_EQ(ReadPrunedVersion(game_.path()), 0);
  // The cache is saved even though the run failed. It holds the two files that arrived and not the
  // lost one, so a later run can trust them without reading them again.
  FileCache cache;
  LoadFileCache(game_.path(), &cache);
  EXPECT_EQ(cache.count("big.bin"), 1u);
  EXPECT_EQ(cache.count("mid.bin"), 1u);
  EXPECT_EQ(cache.count("lost.bin"), 0u);
}

TEST_F(PatchRunTest, FirstFailureStopsTheOtherWorkers) {
  std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(40, {1000});
  // At 90000 bytes against 1000 for the others, this file heads the queue, which is sorted largest
  // first. The failure is therefore under way from the start of the download phase.
  files.push_back({"broken.bin", std::string(90000, 'x')});
  const PatchManifest manifest = Publish(2, files);
  // The largest file is handed out first and fails at once.
  server_.SetBehaviour("/broken.bin", Answering(500));
  HttpBehaviour slow;
  // The delay keeps the second worker from getting through all 40 small files before the third
  // failure, which the count below depends on.
  slow.chunkDelay = std::chrono::milliseconds(100);
  for (int i = 0; i < 40; ++i) server_.SetBehaviour("/data/" + std::to_string(i) + ".bin", slow);

  PatchResult result;
  EXPECT_FALSE(Run(manifest, 2, &result));
  EXPECT_EQ(result.error, server_.Url("/broken.bin") + " returned HTTP 500");
  // While the failing file waits out its pauses, the other worker goes on;
  // after the third failure nothing new starts.
  EXPECT_LT(result.downloaded, 40);
  int requested = 0;
  for (int i = 0; i < 40; ++i)
    requested += server_.RequestCount("/data/" + std::to_string(i) + ".bin");
  // Equal counts show that each small file that was requested was also finished: the other worker
  // completes the file it holds and then takes no new one.
  EXPECT_EQ(requested, result.downloaded);
}

TEST_F(PatchRunTest, FolderAlreadyUpToDateStillWritesVersionsAndPrunes) {
  const PatchManifest manifest = Publish(9, kSmallRelease);
  // The files are put there by hand, with no cache and no version file, so the run must find them
  // correct by checking them and still has to record the version itself.
  for (const ReleaseFile& file : kSmallRelease) {
    miren::testing::WriteTestFile(game_.path(), file.path, file.contents);
  }
  QueueMessageTarget target;
  PatchResult result;
  ASSERT_TRUE(RunWithTarget(manifest, 8, &target, &result)) << result.error;
  EXPECT_EQ(result.needed, 0);
  EXPECT_EQ(result.downloaded, 0);
  EXPECT_EQ(server_.TotalRequests(), 0);
  EXPECT_EQ(ReadLocalVersion(game_.path()), 9);
  EXPECT_EQ(ReadPrunedVersion(game_.path()), 9);

  // One checking message per file, in manifest order, and nothing else.
  ASSERT_EQ(target.Pending(), manifest.files.size());
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    std::optional<Message> message = target.Wait();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->id, kMsgPatchProgress);
    const PatchProgress& progress = ProgressOf(*message);
    EXPECT_TRUE(progress.checking);
    EXPECT_EQ(progress.name, manifest.files[i].path);
    EXPECT_EQ(progress.index, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(progress.total, static_cast<std::int32_t>(manifest.files.size()));
    EXPECT_EQ(progress.bytesDone, 0u);
    EXPECT_EQ(progress.bytesTotal, 0u);
  }
}

TEST_F(PatchRunTest, DownloadProgressNamesTheLargestFileFirstAndIsThrottled) {
  std::vector<ReleaseFile> files = {
      {"small.bin", std::string(100, 's')},
      {"large.bin", std::string(40 * 4096, 'l')},
      {"medium.bin", std::string(1000, 'm')},
  };
  const PatchManifest manifest = Publish(4, files);
  HttpBehaviour slow;
  slow.chunkBytes = 4096;
  slow.chunkDelay = std::chrono::milliseconds(15);
  server_.SetBehaviour("/large.bin", slow);

  QueueMessageTarget target;
  PatchResult result;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunWithTarget(manifest, 3, &target, &result)) << result.error;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);

  // The check phase posts one message for each of the three files before the first download
  // message, so these are taken off the queue first.
  for (int i = 0; i < 3; ++i) {
    std::optional<Message> message = target.Wait();
    ASSERT_TRUE(message);
    ASSERT_TRUE(ProgressOf(*message).checking);
  }
  // The opening message of the download phase goes out before any byte has arrived. It names the
  // largest file although small.bin comes first in the manifest, and its total is 100 + 163840 +
  // 1000 = 164940 bytes.
  std::optional<Message> first = target.Wait();
  ASSERT_TRUE(first);
  const PatchProgress& opening = ProgressOf(*first);
  EXPECT_FALSE(opening.checking);
  EXPECT_EQ(opening.name, "large.bin");
  EXPECT_EQ(opening.index, 1);
  EXPECT_EQ(opening.total, 3);
  EXPECT_EQ(opening.bytesDone, 0u);
  EXPECT_EQ(opening.bytesTotal, 100u + 40 * 4096 + 1000);

  // The large file takes about 600 ms; its chunks report far more often than
  // the throttle lets through.
  int later = 0;
  std::uint64_t lastBytes = 0;
  while (target.Pending() > 0) {
    std::optional<Message> message = target.Wait();
    const PatchProgress& progress = ProgressOf(*message);
    EXPECT_FALSE(progress.checking);
    // Two workers may both want to report, yet the byte count must not go backwards from one
    // message to the next.
    EXPECT_GE(progress.bytesDone, lastBytes);
    EXPECT_LE(progress.bytesDone, opening.bytesTotal);
    EXPECT_LE(progress.index, 3);
    lastBytes = progress.bytesDone;
    ++later;
  }
  EXPECT_GE(later, 2);
  // Each follows the one before by a full interval (the tick has 1 ms steps).
  EXPECT_LE(later * (kProgressIntervalMs - 1), static_cast<std::uint64_t>(elapsed.count()));
}

TEST_F(PatchRunTest, DuplicatePathIsFetchedOnce) {
  std::string text = miren::testing::WriteRelease(server_root_.path(), 1, kSmallRelease);
  text += text.substr(text.find("file"));  // every file line again
  PatchManifest manifest;
  ASSERT_TRUE(ParseManifest(text, &manifest));
  // The parser keeps the repeated lines, giving eight entries, so it is the run that has to reduce
  // them to four. Without that, two of the eight workers could write the same ".part" file at
  // once.
  ASSERT_EQ(manifest.files.size(), 2 * kSmallRelease.size());

  PatchResult result;
  ASSERT_TRUE(Run(manifest, 8, &result)) << result.error;
  EXPECT_EQ(result.needed, 4);
  EXPECT_EQ(result.downloaded, 4);
  EXPECT_EQ(server_.RequestCount("/readme.txt"), 1);
  EXPECT_EQ(GameFile("readme.txt"), "hello");
}

TEST_F(PatchRunTest, AManifestThatContradictsItselfFailsBeforeAnythingIsTouched) {
  const std::string text = miren::testing::WriteRelease(server_root_.path(), 3, kSmallRelease);
  // The first case repeats readme.txt in another case with the same size of 5, leaving the digest
  // to disagree. The second claims the name under which readme.txt is downloaded, so both entries
  // would write one file. The error quotes the added entry as the manifest spells it.
  const struct {
    const char* name;
    std::string extra;
    const char* error;
  } cases[] = {
      {"one path, two digests", "file 00000000000000000000000000000000 5 README.TXT\n",
       "bad manifest: README.TXT"},
      {"a file and its download name", "file 0cc175b9c0f1b6a831c399e269772661 1 readme.txt.part\n",
       "bad manifest: readme.txt.part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatchManifest manifest;
    // Both texts parse, so the refusal comes from the run and not from the parser.
    ASSERT_TRUE(ParseManifest(text + c.extra, &manifest));
    PatchResult result;
    EXPECT_FALSE(Run(manifest, 4, &result));
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.downloaded, 0);
    EXPECT_EQ(server_.TotalRequests(), 0);
    // An empty listing covers the launcher's own files as well: not even a lock or a cache file
    // may remain.
    EXPECT_EQ(miren::testing::ListTreeFiles(game_.path()), std::vector<std::string>{});
  }
}

TEST_F(PatchRunTest, ARunInAFolderAnotherRunHoldsFailsAtOnce) {
  const PatchManifest manifest = Publish(5, kSmallRelease);
  WriteLocalVersion(game_.path(), 4);
  {
    // Holds the lock file that a run takes for its game folder. The inner scope ends this hold
    // before the next run starts, because the lock is released when the object is destroyed.
    platform::FileLock other;
    ASSERT_EQ(other.TryAcquire(game_.Native("launcher/patch.lock")),
              platform::LockOutcome::kAcquired);
    PatchResult result;
    EXPECT_FALSE(Run(manifest, 4, &result));
    EXPECT_EQ(result.error, "another update is running in this folder");
    EXPECT_EQ(server_.TotalRequests(), 0);
    EXPECT_EQ(ReadLocalVersion(game_.path()), 4);
    EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/filecache.txt")));
  }
  // Released with its holder: the next run goes ahead, and lets go in turn.
  PatchResult result;
  ASSERT_TRUE(Run(manifest, 4, &result)) << result.error;
  EXPECT_EQ(ReadLocalVersion(game_.path()), 5);
  // Taking the lock once more shows that the finished run released it, although the process that
  // ran it is still alive.
  platform::FileLock after;
  EXPECT_EQ(after.TryAcquire(game_.Native("launcher/patch.lock")),
            platform::LockOutcome::kAcquired);
}

// Skips progress messages up to the run's result.
std::optional<Message> WaitForResult(QueueMessageTarget& target) {
  // An empty answer from Wait is handed on instead of being waited out again, so callers must
  // check the result before reading its record.
  for (;;) {
    std::optional<Message> message = target.Wait();
    if (!message || message->id == kMsgPatchFinished) return message;
  }
}

// Cancels the run once the check phase reached a given file.
class CancellingTarget final : public MessageTarget {
 public:
  CancellingTarget(std::int32_t atIndex, RunCancel* cancel) : atIndex_(atIndex), cancel_(cancel) {}
  // Runs inside the patch run's own posting call, so the request is in place before the check goes
  // on. The cast holds because RunPatch posts progress messages here; the finished message belongs
  // to StartPatchRun's thread.
  bool Post(Message message) override {
    if (ProgressOf(message).index == atIndex_) cancel_->Request();
    return true;
  }

 private:
  std::int32_t atIndex_;
  RunCancel* cancel_;
};

TEST_F(PatchRunTest, CancelDuringTheCheckKeepsWhatWasFound) {
  const PatchManifest manifest = Publish(8, kSmallRelease);
  WriteLocalVersion(game_.path(), 7);
  CancellingTarget target(2, cancel_.get());
  PatchResult result;
  EXPECT_FALSE(RunWithTarget(manifest, 4, &target, &result));
  EXPECT_EQ(result.error, "update cancelled");
  // The request comes with the message for file 2, and that file is still counted before the check
  // stops. The folder is empty, so files 1 and 2 are both out of date, which makes 2 of 4.
  EXPECT_EQ(result.needed, 2);
  EXPECT_EQ(result.downloaded, 0);
  EXPECT_EQ(server_.TotalRequests(), 0);
  EXPECT_EQ(ReadLocalVersion(game_.path()), 7);
  EXPECT_TRUE(miren::testing::PathExists(game_.Native("launcher/filecache.txt")));
}

TEST_F(PatchRunTest, CancelDuringTheDownloadStopsTheRun) {
  std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(6, {256 * 1024});
  files.push_back({"quick.txt", "quick"});
  const PatchManifest manifest = Publish(12, files);
  WriteLocalVersion(game_.path(), 11);
  HttpBehaviour slow;
  slow.chunkBytes = 8192;
  slow.chunkDelay = std::chrono::milliseconds(20);
  // Each large file takes 256 / 8 = 32 chunks at 20 ms, about 640 ms. Two workers need some three
  // rounds for six of them, which leaves ample time for the cancel to land in the middle.
  for (int i = 0; i < 6; ++i) server_.SetBehaviour("/data/" + std::to_string(i) + ".bin", slow);

  auto target = std::make_shared<QueueMessageTarget>();
  StartPatchRun(target, server_.BaseUrl(), game_.path(), manifest, false, 2);
  // Wait until bytes flow, then cancel as a closing window does.
  for (;;) {
    std::optional<Message> message = target->Wait();
    ASSERT_TRUE(message);
    ASSERT_EQ(message->id, kMsgPatchProgress);
    // Waiting for a byte count above zero skips the opening download message, so the cancel meets
    // transfers that have begun.
    if (!ProgressOf(*message).checking && ProgressOf(*message).bytesDone > 0) break;
  }
  EXPECT_TRUE(CancelPatchRun(3000));

  std::optional<Message> finished = WaitForResult(*target);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->wParam, 0u);
  const auto& result = static_cast<const PatchResult&>(*finished->record);
  EXPECT_EQ(result.error, "update cancelled");
  EXPECT_EQ(result.needed, 7);
  EXPECT_LT(result.downloaded, 7);
  EXPECT_EQ(ReadLocalVersion(game_.path()), 11);
  EXPECT_TRUE(miren::testing::PathExists(game_.Native("launcher/filecache.txt")));
  // Files that were cut off by the cancel must not leave their partial downloads behind.
  for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
    EXPECT_FALSE(path.ends_with(".part")) << path;
  }
}

// Each run stops on its own request only: runs side by side (as the
// mirrors' and the delta's workers of one run must be) share no cancel.
TEST_F(PatchRunTest, ARunStopsOnItsOwnCancelOnly) {
  const PatchManifest manifest = Publish(14, kSmallRelease);
  // The second run needs a folder of its own: in a shared one the folder lock would refuse one of
  // the two, and the test would no longer be about cancelling.
  ScopedTempDir otherGame;
  RunCancel cancelled;
  cancelled.Request();  // before the run: it stops before it fetches anything
  RunCancel untouched;
  PatchResult stopped;
  PatchResult finished;
  // Both flags start as the opposite of what is expected, so a run that never stored its answer
  // would fail the test.
  bool stoppedOk = true;
  bool finishedOk = false;
  std::thread first([&] {
    stoppedOk = RunPatchHeadless(server_.BaseUrl(), otherGame.path(), manifest, false, 2, &stopped,
                                 nullptr, nullptr, {}, &cancelled);
  });
  std::thread second([&] {
    finishedOk = RunPatchHeadless(server_.BaseUrl(), game_.path(), manifest, false, 2, &finished,
                                  nullptr, nullptr, {}, &untouched);
  });
  first.join();
  second.join();
  EXPECT_FALSE(stoppedOk);
  EXPECT_EQ(stopped.error, "update cancelled");
  EXPECT_EQ(stopped.downloaded, 0);
  EXPECT_TRUE(cancelled.requested()) << "a run cleared its caller's request";
  EXPECT_TRUE(finishedOk) << finished.error;
  EXPECT_EQ(finished.downloaded, 4);
  EXPECT_EQ(ReadLocalVersion(game_.path()), 14);
  EXPECT_EQ(ReadLocalVersion(otherGame.path()), 0);
}

// A run abandoned by a cancel that did not wait stays cancelled when the
// next one starts.
TEST_F(PatchRunTest, TheNextStartDoesNotReviveACancelledRun) {
  std::vector<ReleaseFile> files = miren::testing::GeneratedFiles(4, {256 * 1024});
  const PatchManifest manifest = Publish(16, files);
  HttpBehaviour slow;
  slow.chunkBytes = 8192;
  slow.chunkDelay = std::chrono::milliseconds(20);
  for (int i = 0; i < 4; ++i) server_.SetBehaviour("/data/" + std::to_string(i) + ".bin", slow);

  auto abandoned = std::make_shared<QueueMessageTarget>();
  StartPatchRun(abandoned, server_.BaseUrl(), game_.path(), manifest, false, 2);
  for (;;) {
    std::optional<Message> message = abandoned->Wait();
    ASSERT_TRUE(message);
    if (!ProgressOf(*message).checking) break;  // downloading
  }
  // A timeout of 0 asks for the stop without waiting for it. The answer is not checked, because
  // the run may or may not have ended by now.
  CancelPatchRun(0);
  // The next run: another release, on a server of its own, into another folder.
  ScopedTempDir otherRoot;
  // The abandoned run may still hold the lock on game_, so the next run would be refused there. A
  // separate folder also keeps the two version files apart, as both releases are version 16.
  ScopedTempDir otherGame;
  TestHttpServer otherServer(otherRoot.path());
  PatchManifest small;
  ASSERT_TRUE(
      ParseManifest(miren::testing::WriteRelease(otherRoot.path(), 16, kSmallRelease), &small));
  auto next = std::make_shared<QueueMessageTarget>();
  StartPatchRun(next, otherServer.BaseUrl(), otherGame.path(), small, false, 2);

  std::optional<Message> first = WaitForResult(*abandoned);
  ASSERT_TRUE(first);
  EXPECT_EQ(static_cast<const PatchResult&>(*first->record).error, "update cancelled");
  std::optional<Message> second = WaitForResult(*next);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->wParam, 1u) << static_cast<const PatchResult&>(*second->record).error;
  EXPECT_EQ(ReadLocalVersion(game_.path()), 0);
  EXPECT_EQ(ReadLocalVersion(otherGame.path()), 16);
}

TEST_F(PatchRunTest, AsynchronousRunPostsItsResultOnceAndSignalsTheEnd) {
  const PatchManifest manifest = Publish(21, kSmallRelease);
  auto target = std::make_shared<QueueMessageTarget>();
  StartPatchRun(target, server_.BaseUrl(), game_.path(), manifest, false, 64);
  // The event is signalled after the result has been posted, so once it arrives the queue is
  // complete and can be drained by its count. Draining earlier could miss the result or a second
  // one.
  ASSERT_TRUE(PatchRunFinishedEvent().WaitFor(std::chrono::seconds(60)));

  int progress = 0;
  std::optional<Message> finished;
  while (target->Pending() > 0) {
    std::optional<Message> message = target->Wait();
    if (message->id == kMsgPatchProgress) {
      ++progress;
      continue;
    }
    ASSERT_EQ(message->id, kMsgPatchFinished);
    ASSERT_FALSE(finished) << "a second result";
    finished = std::move(message);
  }
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->wParam, 1u);
  const auto& result = static_cast<const PatchResult&>(*finished->record);
  EXPECT_EQ(result.version, 21);
  EXPECT_EQ(result.downloaded, 4);
  EXPECT_GE(progress, 5);  // four while checking, at least the opening one after
}

TEST_F(PatchRunTest, ClosedWindowLosesNoRecordAndTheRunStillCompletes) {
  const PatchManifest manifest = Publish(30, kSmallRelease);
  auto target = std::make_shared<QueueMessageTarget>();
  target->SetRefuse(true);
  StartPatchRun(target, server_.BaseUrl(), game_.path(), manifest, false, 2);
  target.reset();  // the run keeps the target alive until it ends
  // The target refuses messages, so the event is the one way left to learn that the run has ended.
  ASSERT_TRUE(PatchRunFinishedEvent().WaitFor(std::chrono::seconds(60)));
  EXPECT_EQ(ReadLocalVersion(game_.path()), 30);
  EXPECT_EQ(GameFile("readme.txt"), "hello");
}

// Entries no download may touch: the run fails that file at once with the
// reason, nothing is moved aside, and the version stays.
TEST_F(PatchRunTest, AFolderOrAStateFileIsNeverReplacedByAFileEntry) {
  const struct {
    const char* name;
    std::string entry;
    const char* error;
  } kCases[] = {
      {"a game folder", "data", "cannot replace a folder with a file: data"},
      {"the launcher folder", "launcher", "cannot replace a folder with a file: launcher"},
      {"the version file", "launcher\\version.txt",
       "cannot replace the launcher's own file: launcher\\version.txt"},
      {"the lock, in capitals", "LAUNCHER\\Patch.lock",
       "cannot replace the launcher's own file: LAUNCHER\\Patch.lock"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A release of its own each time: one serves a file where the next
    // serves a folder.
    for (const auto& served : std::filesystem::directory_iterator(server_root_.path())) {
      std::filesystem::remove_all(served.path());
    }
    const std::vector<ReleaseFile> release = {{"GameClient.exe", std::string(3000, 'g')},
                                              {"readme.txt", "hello"},
                                              {c.entry, "twelve bytes"}};
    const PatchManifest manifest = Publish(7, release);
    // Resets the version for each case and also makes sure that the launcher folder exists, so the
    // entry "launcher" meets a real folder.
    WriteLocalVersion(game_.path(), 6);
    // Gives the "data" entry a folder with something to lose; its contents and the absence of
    // "data.old" show afterwards that it was neither replaced nor moved aside.
    miren::testing::WriteTestFile(game_.path(), "data\\keep.bin", "kept");
    PatchResult result;
    EXPECT_FALSE(Run(manifest, 4, &result));
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(GameFile("data\\keep.bin"), "kept");
    EXPECT_EQ(ReadLocalVersion(game_.path()), 6);
    EXPECT_FALSE(miren::testing::PathExists(game_.Native("data.old")));
    EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher.old")));
    const std::string entryPath = c.entry;
    std::string urlPath = "/" + entryPath;
    std::replace(urlPath.begin(), urlPath.end(), '\\', '/');
    EXPECT_EQ(server_.RequestCount(urlPath), 0) << "refused before any attempt";
  }
}

// A version that cannot be recorded is not reached: the run says why.
TEST_F(PatchRunTest, AVersionThatCannotBeWrittenFailsTheRun) {
  const PatchManifest manifest = Publish(9, kSmallRelease);
  // Puts a folder where the version file belongs, with another inside it so that it is not empty.
  // The write then fails without any need to change access rights.
  miren::testing::MakeFolder(game_.path(), "launcher\\version.txt\\in the way");
  PatchResult result;
  EXPECT_FALSE(Run(manifest, 4, &result));
  // Searching backwards from position 0 makes this a test for a prefix; the rest of the message is
  // the reason for the failure and is left open.
  EXPECT_EQ(result.error.rfind("cannot write launcher\\version.txt: ", 0), 0u) << result.error;
  // The downloads were complete when the version failed to be written, so they still count. The
  // prune comes after that step and has recorded nothing.
  EXPECT_EQ(result.downloaded, 4);
  EXPECT_EQ(ReadPrunedVersion(game_.path()), 0);
}

// The ".part" files the launcher recorded go once they are not needed: all
// of them after a run that brought everything up to date, only those whose
// file left the manifest after one that did not. Others' ".part" files and
// whatever a tampered record names outside them stay.
TEST_F(PatchRunTest, RecordedPartFilesGoOnceTheirFileIsNoLongerNeeded) {
  ScopedTempDir outside;
  miren::testing::WriteTestFile(outside.path(), "victim.part", "outside");
  const auto plant = [&] {
    miren::testing::WriteTestFile(game_.path(), "old\\gone.bin.part", "left by a killed run");
    miren::testing::WriteTestFile(game_.path(), "readme.txt.part", "left by a killed run");
    miren::testing::WriteTestFile(game_.path(), "mine.part", "someone else's");
    // Two genuine entries are followed by three that must be ignored: one climbs out of the game
    // folder, one is an absolute path, and one does not end in ".part". mine.part exists on disk
    // but is not recorded, so it has to survive.
    miren::testing::WriteTestFile(game_.path(), "launcher\\parts.txt",
                                  "old\\gone.bin.part\r\nreadme.txt.part\r\n../victim.part\r\n" +
                                      outside.path() + "victim.part\r\nmine.txt\r\n");
  };
  // readme.txt cannot be fetched: the run fails and its ".part" may still
  // serve, the other's file left the manifest.
  plant();
  PatchManifest manifest = Publish(3, kSmallRelease);
  server_.SetBehaviour("/readme.txt", miren::testing::Answering(404));
  PatchResult result;
  EXPECT_FALSE(Run(manifest, 2, &result));
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("old/gone.bin.part")));
  EXPECT_EQ(GameFile("readme.txt.part"), "left by a killed run");
  // The record is rewritten with just the entry that may still be of use; the removed file and the
  // three stray lines are gone from it.
  EXPECT_EQ(GameFile("launcher\\parts.txt"), "readme.txt.part\r\n");

  // A default behaviour replaces the 404, so the same manifest can now succeed and the remaining
  // ".part" file is no longer needed.
  server_.SetBehaviour("/readme.txt", HttpBehaviour{});
  ASSERT_TRUE(Run(manifest, 2, &result)) << result.error;
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("readme.txt.part")));
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("launcher/parts.txt")));
  EXPECT_EQ(GameFile("mine.part"), "someone else's");
  EXPECT_EQ(miren::testing::ReadTestFile(outside.Native("victim.part")), "outside");
}

// Values below the range, zero and negatives included, become 1 and those above become 64. The
// cases sit on both sides of each limit.
TEST(ClampWorkerCountTest, KeepsOneToSixtyFour) {
  const struct {
    std::int32_t threads;
    std::int32_t workers;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {32, 32}, {64, 64}, {65, 64}, {100, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threads);
    EXPECT_EQ(ClampWorkerCount(c.threads), c.workers);
  }
}

// The smaller number wins: 8 workers for 3 files start 3 threads, while 4 workers for 1000 files
// stay at 4.
TEST(DownloadThreadCountTest, StartsNoMoreThreadsThanFiles) {
  EXPECT_EQ(DownloadThreadCount(8, 3), 3);
  EXPECT_EQ(DownloadThreadCount(8, 8), 8);
  EXPECT_EQ(DownloadThreadCount(4, 1000), 4);
  EXPECT_EQ(DownloadThreadCount(64, 1), 1);
}

}  // namespace
}  // namespace miren
