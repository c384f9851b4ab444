// Whatever the launcher refuses, every tool that reads a manifest refuses
// too, with the same kind in its JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// MD5 digests of the one-byte files the tests write, so the listed digest and size 1 match what is
// on disk.
constexpr char kA[] = "0cc175b9c0f1b6a831c399e269772661";  // "a"
constexpr char kB[] = "92eb5ffee6ae2fec3ad71c777531578f";  // "b"

// The name labels the trace, and kind is the exact string expected under "rejection" in the JSON.
struct Refused {
  const char* name;
  std::string manifest;
  const char* kind;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. In the second row the two paths differ only in case but carry different digests,
// which makes them one path with two contents.
const std::vector<Refused>& RefusedManifests() {
  static const std::vector<Refused> kCases = {
      {"no version line", std::string("file ") + kA + " 1 a.txt\n", "no-version"},
      {"one path, two digests",
       std::string("version 4\nfile ") + kA + " 1 a.txt\nfile " + kB + " 1 A.TXT\n",
       "conflicting-path"},
      {"a download name",
       std::string("version 4\nfile ") + kA + " 1 a.txt\nfile " + kB + " 1 a.txt.part\n",
       "download-name"},
  };
  return kCases;
}

TEST(ManifestRejectionTest, EveryToolRefusesWhatTheLauncherRefuses) {
  // One server serves all rounds; SetBody replaces the manifest at the same path, while the
  // folders are new in each round.
  miren::testing::TestHttpServer server;
  for (const Refused& c : RefusedManifests()) {
    SCOPED_TRACE(c.name);
    ScopedTempDir release;
    miren::testing::ScopedWebRoot web;
    WriteTestFile(release.path(), "manifest.txt", c.manifest);
    // These files are there in each round with the content the manifests list, so a refusal comes
    // from the manifest and not from a missing or differing file.
    WriteTestFile(release.path(), "a.txt", "a");
    WriteTestFile(release.path(), "A.TXT", "b");
    WriteTestFile(release.path(), "a.txt.part", "b");

    const CommandResult checked =
        RunCommand(RunCheckManifestCommand, {release.Native("manifest.txt"), "--json"});
    EXPECT_EQ(checked.exit, kExitFailed) << checked.err;
    const nlohmann::json json = nlohmann::json::parse(checked.out);
    EXPECT_EQ(json["accepted"], false);
    EXPECT_EQ(json["rejection"]["kind"], c.kind);
    EXPECT_NE(checked.err.find("the launcher refuses it"), std::string::npos) << checked.err;

    server.SetBody("/live/manifest.txt", c.manifest);
    const CommandResult status = RunCommand(RunStatusCommand, {server.Url("/live/"), "--json"});
    EXPECT_EQ(status.exit, kExitFailed) << status.err;
    EXPECT_EQ(nlohmann::json::parse(status.out)["rejection"]["kind"], c.kind);

    // Nothing can be checked against a manifest clients cannot use.
    const CommandResult verified = RunCommand(RunVerifyCommand, {release.path(), "--json"});
    // Verify reports the refusal as kExitUsage with an "error" text, unlike the other three
    // commands, which end with kExitFailed.
    EXPECT_EQ(verified.exit, kExitUsage) << verified.err;
    EXPECT_NE(nlohmann::json::parse(verified.out)["error"].get<std::string>().find(
                  "the launcher refuses it"),
              std::string::npos);

    const CommandResult published = RunCommand(RunPublishCommand, {release.path(), web.path()});
    EXPECT_EQ(published.exit, kExitFailed) << published.err;
    // The web root starts without a manifest, so its absence proves that publish stopped before
    // putting one in place.
    EXPECT_FALSE(miren::testing::PathExists(web.Native("manifest.txt")));
  }
}

TEST(ManifestRejectionTest, ASameDigestTwiceIsOnlyAWarning) {
  ScopedTempDir dir;
  // Same pair of paths as the conflicting row above, but with kA twice: whichever line a client
  // follows, it gets the same content.
  WriteTestFile(dir.path(), "manifest.txt",
                std::string("version 4\nfile ") + kA + " 1 a.txt\nfile " + kA + " 1 A.TXT\n");
  const CommandResult checked =
      RunCommand(RunCheckManifestCommand, {dir.Native("manifest.txt"), "--json"});
  EXPECT_EQ(checked.exit, kExitOk) << checked.err;
  const nlohmann::json json = nlohmann::json::parse(checked.out);
  EXPECT_EQ(json["accepted"], true);
  // The json object is const, so operator[] cannot add a missing key and needs it to exist: an
  // accepted manifest still reports "rejection", as null.
  EXPECT_TRUE(json["rejection"].is_null());
  EXPECT_EQ(json["warnings"][0]["kind"], "case-clash");
}

}  // namespace
}  // namespace miren::tools
