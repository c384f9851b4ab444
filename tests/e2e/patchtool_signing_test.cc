// The operator signs a release with two commands of the built patchtool,
// and the built launcher, told the key, installs it and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/patchtool.h"
#include "tests/support/process.h"

namespace miren {
namespace {

using namespace patch_now_testing;
using miren::testing::Patchtool;
using miren::testing::ProcessResult;

TEST_F(PatchNowTest, AReleaseSignedWithTwoCommandsInstallsAndAChangeOfItDoesNot) {
  for (const ReleaseFile& file : kRelease) {
    miren::testing::WriteTestFile(server_root_.path(), file.path, file.contents);
  }
  ASSERT_EQ(Patchtool({"manifest", server_root_.path(), "--version", "8"}).exitCode, 0);
  miren::testing::ScopedTempDir keys;
  const std::string keyFile = keys.Native("operator.key");

  const ProcessResult keygen = Patchtool({"keygen", keyFile});
  ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
  const std::size_t line = keygen.output.find("PublicKey = ");
  ASSERT_NE(line, std::string::npos) << keygen.output;
  const std::string setting = keygen.output.substr(line, keygen.output.find('\n', line) - line);
  const ProcessResult sign =
      Patchtool({"sign", server_root_.Native("manifest.txt"), "--key", keyFile});
  ASSERT_EQ(sign.exitCode, 0) << sign.output;

  miren::testing::TestHttpServer server(server_root_.path());
  WriteSettingsForUrl(server.BaseUrl(), setting + "\r\n");
  // Someone on the way swaps the game's program for another of the same size.
  server.SetBody("/GameClient.exe", std::string(70000, 'x'));
  std::optional<Report> swapped = RunPatchNow();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->values["result"], "failed");
  EXPECT_EQ(swapped->values["error"], "checksum mismatch after download: GameClient.exe");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("GameClient.exe")));

  server.SetBody("/GameClient.exe", kRelease[0].contents);
  std::optional<Report> installed = RunPatchNow();
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->values["result"], "ok") << installed->values["error"];
  ExpectReleaseInstalled(kRelease);
}

}  // namespace
}  // namespace miren
