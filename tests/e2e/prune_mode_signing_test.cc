// The prune modes with "[Patch] PublicKey": only a manifest its keys vouch
// for decides what is deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/manifest_signature.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/signed_release.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::PathExists;
using testing::ReadTestFile;
using testing::ScopedTempDir;
using testing::WriteTestFile;

// 1000 listed files (the prune's threshold) and the prune folder data.
std::string PruneManifestBody(int version) {
  std::string text = "version " + std::to_string(version) + "\nprune data\n";
  for (int i = 0; i < 1000; ++i) {
    text += "file 0cc175b9c0f1b6a831c399e269772661 1 data/f" + std::to_string(i) + "\n";
  }
  return text;
}

TEST(PruneModeSigningTest, OnlyAManifestTheKeyVouchesForPrunes) {
  platform::SigningKey key;
  platform::SigningKey other;
  testing::MakeKey(&key);
  testing::MakeKey(&other);
  const std::string good = testing::SignedText(PruneManifestBody(12), key);
  const struct {
    const char* name;
    std::string keys;
    std::string manifest;
    const char* header;
    std::string error;  // on standard error
  } cases[] = {
      {"signed", PublicKeyText(key.publicKey()), good,
       "result 1 (manifest files 1000, prune folders 1)", ""},
      {"cut", PublicKeyText(key.publicKey()), good.substr(0, good.size() * 6 / 10),
       "result -1 (manifest files 0, prune folders 0)", kManifestSignatureInvalid},
      {"another key", PublicKeyText(key.publicKey()),
       testing::SignedText(PruneManifestBody(12), other),
       "result -1 (manifest files 0, prune folders 0)", kManifestSignatureInvalid},
      {"older than installed", PublicKeyText(key.publicKey()),
       testing::SignedText(PruneManifestBody(11), key),
       "result -1 (manifest files 0, prune folders 0)", kManifestOlderThanInstalled},
      {"unsigned, no key", "", PruneManifestBody(12),
       "result 1 (manifest files 1000, prune folders 1)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir game;
    const std::string launcher = testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
    WriteTestFile(game.path(), "launcher/launcher.ini",
                  c.keys.empty() ? "" : "[Patch]\r\nPublicKey = " + c.keys + "\r\n");
    WriteTestFile(game.path(), "launcher/version.txt", "12\r\n");
    WriteTestFile(game.path(), "m.txt", c.manifest);
    WriteTestFile(game.path(), "data/stale.bin", "s");
    const testing::ProcessResult result = testing::RunProcess({launcher, "/prune", "m.txt"}, "/");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.error.empty() ? "" : c.error + "\n");
    const std::string report = ReadTestFile(game.Native("launcher/prune-done.txt"));
    EXPECT_EQ(report.substr(0, report.find('\r')), c.header);
    EXPECT_EQ(PathExists(game.Native("data/stale.bin")), !c.error.empty());
  }
}

}  // namespace
}  // namespace miren
