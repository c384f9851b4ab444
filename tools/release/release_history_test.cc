// Publishing over a live release: remove lines for what a release lost,
// deletes that wait one release, the kept history, rollback with a client.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "patch/manifest.h"
#include "patch/manifest_fetch.h"
#include "patch/patch_run.h"
#include "patch/prune.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ListTreeFiles;
using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::ScopedWebRoot;
using miren::testing::WriteTestFile;

using Files = std::map<std::string, std::string>;

// A release folder holding exactly `files` and their manifest.
void MakeRelease(const ScopedTempDir& dir, int version, const Files& files) {
  // Empties the folder first, the previous manifest included, so that the manifest command lists
  // only the files of this version.
  for (const std::string& path : ListTreeFiles(dir.path())) {
    std::filesystem::remove(dir.Native(path));
  }
  for (const auto& [path, contents] : files) WriteTestFile(dir.path(), path, contents);
  // A failed assertion here leaves only this helper, not the test that called it.
  ASSERT_EQ(RunCommand(RunManifestCommand, {dir.path(), "--version", std::to_string(version)}).exit,
            kExitOk);
}

CommandResult Publish(const ScopedTempDir& release, const ScopedWebRoot& web, Arguments more = {}) {
  Arguments args = {release.path(), web.path()};
  args.insert(args.end(), more.begin(), more.end());
  return RunCommand(RunPublishCommand, args);
}

// Reads the manifest from disk at each call, so it shows what the last command left live.
PatchManifest Live(const ScopedWebRoot& web) {
  PatchManifest manifest;
  ParseManifest(ReadTestFile(web.Native("manifest.txt")), &manifest);
  return manifest;
}

// Follows two vanished files through three publishes. The second publish names them in remove
// lines but keeps serving them, and the third deletes them from the web root while the remove
// lines stay.
TEST(ReleaseHistoryTest, VanishedFilesGetRemoveLinesAndUnlistedFilesGoOneReleaseLater) {
  ScopedTempDir release;
  ScopedWebRoot web;
  // c.bin has the same contents as d.bin in version 2. Equal digest and size are what the diff
  // needs to report a rename.
  MakeRelease(release, 1, {{"a.bin", "a1"}, {"c.bin", "moved"}, {"Maps/m.map", "m"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  WriteTestFile(web.path(), "stray.bin", "never listed");
  // c.bin moves to d.bin; Maps\m.map is gone.
  MakeRelease(release, 2, {{"a.bin", "a2"}, {"d.bin", "moved"}});
  CommandResult run = Publish(release, web, {"--delete-unlisted"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  // The order comes from the old manifest, which VanishedPaths walks from front to back.
  EXPECT_EQ(Live(web).removeList, (std::vector<std::string>{"Maps\\m.map", "c.bin"}));
  // Clients that fetched version 1 a moment ago still find its files.
  EXPECT_TRUE(PathExists(web.Native("c.bin")));
  EXPECT_TRUE(PathExists(web.Native("Maps/m.map")));
  // No manifest ever listed this file, so no client can be fetching it and it does not wait a
  // release.
  EXPECT_FALSE(PathExists(web.Native("stray.bin")));

  // The live manifest is already version 2, so the old side of the comparison has to come from the
  // kept copy of version 1.
  const CommandResult diff = RunCommand(RunDiffCommand, {web.Native("releases/1/manifest.txt"),
                                                         web.Native("manifest.txt"), "--json"});
  ASSERT_EQ(diff.exit, kExitOk) << diff.err;
  const nlohmann::json diffed = nlohmann::json::parse(diff.out);
  ASSERT_EQ(diffed["renamed"].size(), 1u);
  EXPECT_EQ(diffed["renamed"][0]["from"], "c.bin");
  EXPECT_EQ(diffed["renamed"][0]["to"], "d.bin");

  // One release later nobody is on version 1; its remove lines stay.
  MakeRelease(release, 3, {{"a.bin", "a2"}, {"d.bin", "moved"}});
  run = Publish(release, web, {"--delete-unlisted"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_FALSE(PathExists(web.Native("c.bin")));
  EXPECT_FALSE(PathExists(web.Native("Maps")));
  // Version 2 listed neither file, so these lines can only come from its own remove lines, which
  // VanishedPaths carries forward for clients that skipped version 2.
  EXPECT_EQ(Live(web).removeList, (std::vector<std::string>{"Maps\\m.map", "c.bin"}));
  // The two are c.bin and Maps\m.map. The emptied Maps folder goes as well but is not counted as a
  // file.
  EXPECT_NE(run.out.find("deleted 2 unlisted files"), std::string::npos) << run.out;
}

// Covers the two flags that turn the defaults off: one adds no remove lines for vanished files,
// the other deletes unlisted files without waiting a release.
TEST(ReleaseHistoryTest, KeepVanishedAndDeleteNowKeepTheOldBehaviour) {
  ScopedTempDir release;
  ScopedWebRoot web;
  MakeRelease(release, 1, {{"a.bin", "a1"}, {"c.bin", "c"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  MakeRelease(release, 2, {{"a.bin", "a2"}});
  const CommandResult run = Publish(release, web, {"--keep-vanished", "--delete-unlisted=now"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_TRUE(Live(web).removeList.empty());
  // With nothing to add, the live manifest has to equal the release's own text byte for byte.
  EXPECT_EQ(ReadTestFile(web.Native("manifest.txt")), ReadTestFile(release.Native("manifest.txt")));
  EXPECT_FALSE(PathExists(web.Native("c.bin")));
  // The flag takes only values it knows; any other word is a usage error.
  EXPECT_EQ(Publish(release, web, {"--delete-unlisted=later"}).exit, kExitUsage);
}

TEST(ReleaseHistoryTest, ANoOpPublishTrustsRecordedTimesAndRehashReadsEveryByte) {
  ScopedTempDir release;
  ScopedWebRoot web;
  MakeRelease(release, 1, {{"a.bin", "aaaa"}, {"b.bin", "bbbb"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  // Damaged behind publish's back, and the record made to show the new
  // time: as if the bytes changed while the size and time stayed.
  const std::string served = web.Native("a.bin");
  // The damage keeps the length at 4 bytes, so the size cannot give it away.
  WriteTestFile(web.path(), "a.bin", "AAAA");
  platform::FileAttributes damaged;
  ASSERT_TRUE(platform::GetFileAttributes(served, &damaged));
  std::string record = ReadTestFile(web.Staging("served-files.txt"));
  // The search stops at the first entry with size 4, which has to be the one for a.bin. The time
  // starts three characters further on, right after " 4 ", and runs to the next space; only that
  // field is replaced.
  const size_t line = record.find(" 4 ");
  ASSERT_NE(line, std::string::npos) << record;
  const size_t timeEnd = record.find(' ', line + 3);
  record.replace(line + 3, timeEnd - line - 3, std::to_string(damaged.lastWriteTime));
  ASSERT_TRUE(platform::WriteWholeFile(web.Staging("served-files.txt"), record));

  CommandResult run = Publish(release, web, {"--json"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  nlohmann::json summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary["live_already"], true);
  EXPECT_EQ(summary["copied"], 0);
  // Size and time agree with the record, so the bytes are not read and the damage stays in place.
  EXPECT_EQ(ReadTestFile(served), "AAAA");

  run = Publish(release, web, {"--json", "--rehash"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  summary = nlohmann::json::parse(run.out);
  // Hashing finds a.bin damaged and copies it again, while b.bin is read, found equal and counted
  // as unchanged.
  EXPECT_EQ(summary["copied"], 1);
  EXPECT_EQ(summary["unchanged"], 1);
  EXPECT_EQ(ReadTestFile(served), "aaaa");

  // A lost record is written again by the next publish, even a no-op.
  ASSERT_TRUE(platform::DeleteFile(web.Staging("served-files.txt")));
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  EXPECT_TRUE(PathExists(web.Staging("served-files.txt")));

  // Any other time is hashed again without being asked.
  WriteTestFile(web.path(), "b.bin", "BBBB");
  // "BBBB" is as long as the original, so here it is the new write time that leads to the hash and
  // the copy.
  run = Publish(release, web, {"--json"});
  EXPECT_EQ(nlohmann::json::parse(run.out)["copied"], 1) << run.out;
  EXPECT_EQ(ReadTestFile(web.Native("b.bin")), "bbbb");
}

// Publishes versions 5 and 6, rolls back to 5, and follows a client that was on 6 all the way back
// to the bytes of 5.
TEST(ReleaseHistoryTest, RollbackBringsAClientBackToTheOldBytesUnderAHigherVersion) {
  ScopedTempDir release;
  ScopedWebRoot web;
  ScopedTempDir game;
  // Enough files for the launcher to act on remove lines.
  Files filler;
  for (const auto& file : miren::testing::GeneratedFiles(kPruneMinimumManifestFiles, {8})) {
    filler[file.path] = file.contents;
  }
  Files first = filler;
  first.insert({{"a.bin", "first a"}, {"b.bin", "b"}, {"Data/d.bin", "d"}});
  MakeRelease(release, 5, first);
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  Files second = filler;
  // Compared with version 5, a.bin changes, b.bin goes, c.bin is new and Data\d.bin stays the
  // same, so the rollback meets each kind of difference.
  second.insert({{"a.bin", "second a"}, {"Data/d.bin", "d"}, {"c.bin", "new in 6"}});
  MakeRelease(release, 6, second);
  // Deleting at once takes b.bin out of the served files, so the rollback can only get it from the
  // kept copy of version 5.
  ASSERT_EQ(Publish(release, web, {"--delete-unlisted=now"}).exit, kExitOk);
  ASSERT_FALSE(PathExists(web.Native("b.bin")));

  miren::testing::TestHttpServer server(web.path());
  // Does what a client does: fetches the manifest over HTTP, checks that it has the expected
  // version, then patches the game folder. A failed assertion leaves only the lambda.
  auto update = [&](std::int32_t expected) {
    PatchManifest manifest;
    std::string error;
    ASSERT_TRUE(FetchManifest(server.BaseUrl(), {}, &manifest, &error)) << error;
    ASSERT_EQ(manifest.version, expected);
    PatchResult result;
    ASSERT_TRUE(RunPatchHeadless(server.BaseUrl(), game.path(), manifest, false, 16, &result))
        << result.error;
  };
  // A client installed at version 6 (copied in: downloading a thousand
  // files would only cost time).
  for (const auto& [path, contents] : second) WriteTestFile(game.path(), path, contents);
  // Brings the copied install through a normal update at version 6, so the rollback later meets a
  // client that has already run there.
  update(6);
  EXPECT_EQ(ReadTestFile(game.Native("a.bin")), "second a");

  const CommandResult rolled = RunCommand(RunRollbackCommand, {web.path(), "5", "--json"});
  ASSERT_EQ(rolled.exit, kExitOk) << rolled.err;
  const nlohmann::json summary = nlohmann::json::parse(rolled.out);
  // The old contents go out under a number above the live one: 5 comes back as 7 because 6 was
  // live.
  EXPECT_EQ(summary["version"], 7);
  EXPECT_EQ(summary["copied"], 2);  // a.bin and b.bin; Data\d.bin never changed
  // The rollback is kept as a release of its own, and the version it came from stays in the
  // history beside it.
  EXPECT_EQ(summary["kept_releases"], nlohmann::json::array({5, 6, 7}));
  EXPECT_EQ(RunCommand(RunVerifyCommand, {web.path()}).exit, kExitOk);
  // The same check runs once on the folder and once through the server, so it also covers what
  // clients are actually handed.
  EXPECT_EQ(RunCommand(RunVerifyCommand, {server.BaseUrl() + "/"}).exit, kExitOk);

  update(7);
  for (const auto& [path, contents] : first) {
    EXPECT_EQ(ReadTestFile(game.Native(path)), contents) << path;
  }
  EXPECT_FALSE(PathExists(game.Native("c.bin")));  // a remove line: 6 had it, 5 did not
  // The kept copy of version 6 still has its own bytes.
  EXPECT_EQ(ReadTestFile(web.Native("releases/6/files/a.bin")), "second a");
}

// Publishes four versions with room for two, then asks for one that has already been deleted.
TEST(ReleaseHistoryTest, KeepBoundsTheHistoryAndRollbackNamesWhatIsKept) {
  ScopedTempDir release;
  ScopedWebRoot web;
  for (int version = 1; version <= 4; ++version) {
    // Version n holds n letters, so a.bin differs in each release and is published anew.
    std::string contents(static_cast<size_t>(version), 'a');
    MakeRelease(release, version, {{"a.bin", contents}});
    ASSERT_EQ(Publish(release, web, {"--keep", "2"}).exit, kExitOk);
  }
  // After the last publish, 4 and 3 fill the quota of two; 1 and 2 are gone along with their
  // manifests and files.
  EXPECT_EQ(ListTreeFiles(web.Native("releases")),
            (std::vector<std::string>{"3\\files\\a.bin", "3\\manifest.txt", "4\\files\\a.bin",
                                      "4\\manifest.txt"}));
  const CommandResult rolled = RunCommand(RunRollbackCommand, {web.path(), "1"});
  EXPECT_EQ(rolled.exit, kExitFailed);
  // The message lists what can still be rolled back to, lowest first as KeptVersions returns it.
  EXPECT_NE(rolled.err.find("version 1 is not kept in " + web.path() + " (kept: 3, 4)"),
            std::string::npos)
      << rolled.err;
  EXPECT_EQ(Live(web).version, 4);
}

// A rollback has to check the kept files before it changes anything that is served.
TEST(ReleaseHistoryTest, ADamagedKeptFileLeavesTheLiveReleaseAlone) {
  ScopedTempDir release;
  ScopedWebRoot web;
  MakeRelease(release, 1, {{"a.bin", "one"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  MakeRelease(release, 2, {{"a.bin", "two"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  // Same length as the original, so only the digest shows the damage. The served a.bin is version
  // 2's by now and does not share these bytes.
  WriteTestFile(web.path(), "releases/1/files/a.bin", "ONE");
  const CommandResult rolled = RunCommand(RunRollbackCommand, {web.path(), "1"});
  EXPECT_EQ(rolled.exit, kExitFailed);
  EXPECT_NE(rolled.err.find("no longer matches its manifest entry"), std::string::npos)
      << rolled.err;
  // Both the manifest and the served file must still be those of version 2: a rollback that stops
  // halfway may not leave a mixture.
  EXPECT_EQ(Live(web).version, 2);
  EXPECT_EQ(ReadTestFile(web.Native("a.bin")), "two");
}

TEST(ReleaseHistoryTest, LauncherFilesAreRefusedByManifestAndPublish) {
  // The files the launcher writes for itself are refused whatever the flag says; launcher.ini may
  // be listed when the flag allows it. One path is spelled in other case to show that case does
  // not matter.
  const struct {
    const char* path;
    bool allowedWithFlag;
  } kCases[] = {
      {"launcher/filecache.txt", false}, {"launcher/version.txt", false},
      {"launcher/pruned.txt", false},    {"Launcher/PATCH.LOCK", false},
      {"launcher/launcher.ini", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    ScopedTempDir release;
    ScopedWebRoot web;
    WriteTestFile(release.path(), "game.bin", "game");
    WriteTestFile(release.path(), c.path, "a test install's copy");
    const CommandResult listed = RunCommand(RunManifestCommand, {release.path(), "--version", "1"});
    EXPECT_EQ(listed.exit, kExitFailed);
    std::string listedPath = c.path;
    // The command prints paths as the manifest spells them, with backslashes.
    std::replace(listedPath.begin(), listedPath.end(), '/', '\\');
    EXPECT_NE(listed.err.find("cannot list " + listedPath + ": "), std::string::npos) << listed.err;
    // The refusal must not leave a manifest behind that a later publish could pick up.
    EXPECT_FALSE(PathExists(release.Native("manifest.txt")));
    const CommandResult allowed =
        RunCommand(RunManifestCommand, {release.path(), "--version", "1", "--allow-launcher-ini"});
    EXPECT_EQ(allowed.exit, c.allowedWithFlag ? kExitOk : kExitFailed) << allowed.err;

    // A manifest written by other means is refused at publish just the same.
    if (!c.allowedWithFlag) {
      // Sending the listing to another file with -o does not get round the refusal.
      ASSERT_EQ(RunCommand(RunManifestCommand, {release.path(), "--version", "1", "-o",
                                                release.Native("../listing.txt")})
                    .exit,
                kExitFailed);
    }
    // Written by hand to skip the manifest command, so that the publish has to find the forbidden
    // path itself.
    std::string text = "version 1\nfile " + std::string(32, '0') + " 20 " + c.path + "\n";
    WriteTestFile(release.path(), "manifest.txt", text);
    const CommandResult published = Publish(release, web);
    EXPECT_EQ(published.exit, kExitFailed);
    EXPECT_NE(published.err.find("nothing published"), std::string::npos) << published.err;
    // The refusal comes before any file is copied, so the web root is still empty.
    EXPECT_TRUE(ListTreeFiles(web.path()).empty());
    if (c.allowedWithFlag) {
      // With the flag the name is accepted and the publish gets as far as the contents. The entry
      // says 20 bytes while the file written above has 21, so it stops there with a different
      // message.
      const CommandResult shipped = Publish(release, web, {"--allow-launcher-ini"});
      EXPECT_NE(shipped.err.find("no longer matches"), std::string::npos) << shipped.err;
    }
  }
}

// While another holder has the lock, neither a publish nor a rollback waits; both return at once
// and leave version 1 live.
TEST(ReleaseHistoryTest, ASecondPublishFailsAtOnceWhileOneRuns) {
  ScopedTempDir release;
  ScopedWebRoot web;
  MakeRelease(release, 1, {{"a.bin", "a"}});
  ASSERT_EQ(Publish(release, web).exit, kExitOk);
  platform::FileLock running;
  // Takes the same lock file that PublishSession::Open tries, and holds it until the end of the
  // test.
  ASSERT_EQ(running.TryAcquire(web.Staging("lock")), platform::LockOutcome::kAcquired);
  MakeRelease(release, 2, {{"a.bin", "b"}});
  // Version 1 is kept, so the rollback has no other reason to fail than the lock.
  for (const CommandResult& run :
       {Publish(release, web, {"--json"}), RunCommand(RunRollbackCommand, {web.path(), "1"})}) {
    // A busy web root exits with the usage code, which tells it apart from a publish that started
    // and failed.
    EXPECT_EQ(run.exit, kExitUsage);
    EXPECT_NE(run.err.find("another publish is running in " + web.path()), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(Live(web).version, 1);
}

}  // namespace
}  // namespace miren::tools
