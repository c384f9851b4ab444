// "Launcher /patchnow" with "[Patch] PublicKey": what someone between the
// patch server and the player changes never gets into the game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "patch/manifest_signature.h"
#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/signed_release.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::MakeKey;
using miren::testing::SignedManifestText;
using miren::testing::SignedText;
using miren::testing::TestHttpServer;

const std::vector<ReleaseFile> kVersion5 = kRelease;

std::vector<ReleaseFile> Version6() {
  std::vector<ReleaseFile> files = kRelease;
  files[0].contents = std::string(70000, 'h');  // a new GameClient.exe
  return files;
}

class SignedPatchNowTest : public PatchNowTest {
 protected:
  void SetUp() override {
    PatchNowTest::SetUp();
    MakeKey(&key_);
    MakeKey(&other_);
  }

  // Serves the files from memory, so a row can change one body.
  void ServeFiles(const std::vector<ReleaseFile>& files) {
    for (const ReleaseFile& file : files) {
      std::string path = "/" + file.path;
      for (char& c : path) {
        if (c == '\\') c = '/';
      }
      server_.SetBody(path, file.contents);
    }
  }

  void TrustKeys(const std::string& keys) {
    WriteSettingsForUrl(server_.BaseUrl(), keys.empty() ? "" : "PublicKey = " + keys + "\r\n");
  }

  // Every file of the game folder and its bytes, but the report and the log.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& path : miren::testing::ListTreeFiles(game_.path())) {
      if (path == "launcher\\patchnow.txt" || path.starts_with("launcher\\launcher.log")) continue;
      files[path] = GameFile(path);
    }
    return files;
  }

  TestHttpServer server_;
  platform::SigningKey key_;
  platform::SigningKey other_;
};

TEST_F(SignedPatchNowTest, NothingAChangedManifestOrFileSaysGetsIntoTheGameFolder) {
  ServeFiles(kVersion5);
  server_.SetBody("/manifest.txt", SignedManifestText(5, kVersion5, key_));
  TrustKeys(PublicKeyText(key_.publicKey()));
  std::optional<Report> installed = RunPatchNow();
  ASSERT_TRUE(installed);
  ASSERT_EQ(installed->values["result"], "ok") << installed->values["error"];
  ExpectReleaseInstalled(kVersion5);
  const std::map<std::string, std::string> before = Snapshot();

  const std::vector<ReleaseFile> v6 = Version6();
  ServeFiles(v6);
  const std::string good = SignedManifestText(6, v6, key_);
  const std::string signature = good.substr(good.rfind("signature "));
  const std::string unsignedPart = good.substr(0, good.size() - signature.size());
  const std::string endLine = ManifestEndLine(v6.size());
  std::string relined = good;  // the new client's line, with an attacker's digest and size
  const std::string clientLine = "file " + miren::testing::Md5Hex(v6[0].contents) + " 70000 ";
  relined.replace(relined.find(clientLine), clientLine.size(),
                  "file " + miren::testing::Md5Hex("evil") + " 4 ");
  std::string moved = unsignedPart;
  moved.insert(moved.find(endLine), signature);
  const struct {
    const char* name;
    std::string manifest;
    std::string error;
    bool fetchesFiles;
  } cases[] = {
      {"changed file body", good, "checksum mismatch after download: GameClient.exe", true},
      {"changed file line", relined, kManifestSignatureInvalid, false},
      {"older signed manifest replayed", SignedManifestText(4, kVersion5, key_),
       kManifestOlderThanInstalled, false},
      {"signed by another key", SignedManifestText(6, v6, other_), kManifestSignatureInvalid,
       false},
      {"unsigned", ManifestText(6, v6), kManifestSignatureInvalid, false},
      {"cut inside a line", good.substr(0, good.size() * 6 / 10), kManifestSignatureInvalid, false},
      {"signature line moved", moved, kManifestSignatureInvalid, false},
      {"signature line doubled", good + signature, kManifestSignatureInvalid, false},
      {"lines after the signature", good + "prune data\n", kManifestSignatureInvalid, false},
      {"expired", SignedManifestText(6, v6, key_, 1700000000, 1700086400), kManifestExpired, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetBody("/manifest.txt", c.manifest);
    if (c.fetchesFiles) server_.SetBody("/GameClient.exe", std::string(70000, 'x'));
    const int requestsBefore = server_.TotalRequests();
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "failed");
    EXPECT_EQ(report->values["error"], c.error);
    EXPECT_EQ(report->values["downloaded"], "0");
    if (!c.fetchesFiles) {
      EXPECT_EQ(server_.TotalRequests(), requestsBefore + 1) << "the manifest only";
      EXPECT_EQ(report->values["manifest_files"], "0");
    }
    const std::map<std::string, std::string> after = Snapshot();
    for (const auto& [path, contents] : before) {
      EXPECT_TRUE(after.count(path) && after.at(path) == contents) << path << " changed";
    }
    for (const auto& entry : after) EXPECT_TRUE(before.count(entry.first)) << entry.first;
    ServeFiles(v6);
  }
}

TEST_F(SignedPatchNowTest, AnyListedKeyOrNoKeyAtAllInstalls) {
  const std::vector<ReleaseFile> v6 = Version6();
  ServeFiles(v6);
  const struct {
    const char* name;
    std::string keys;
    std::string manifest;
  } cases[] = {
      {"the second of two keys",
       PublicKeyText(other_.publicKey()) + " " + PublicKeyText(key_.publicKey()),
       SignedManifestText(6, v6, key_)},
      {"an unsigned manifest with no key", "", ManifestText(7, v6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(game_.Native("data"));
    server_.SetBody("/manifest.txt", c.manifest);
    TrustKeys(c.keys);
    std::optional<Report> report = RunPatchNow();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->values["result"], "ok") << report->values["error"];
    EXPECT_EQ(report->values["error"], "");
    ExpectReleaseInstalled(v6);
  }
}

}  // namespace
}  // namespace miren
