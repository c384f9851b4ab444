// "Launcher /patchnow" against nginx, the web server of the Linux hosts.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/patch_now_fixture.h"
#include "tests/support/nginx_server.h"

namespace miren {
namespace {

using namespace patch_now_testing;

TEST_F(PatchNowTest, UpdatesFromNginx) {
  std::vector<ReleaseFile> files = kRelease;
  const std::vector<ReleaseFile> generated =
      miren::testing::GeneratedFiles(60, {0, 1, 4096, 65535, 65536, 65537, 300000});
  files.insert(files.end(), generated.begin(), generated.end());
  miren::testing::WriteRelease(server_root_.path(), 77, files);
  miren::testing::NginxServer nginx(server_root_.path());
  ASSERT_TRUE(nginx.running()) << nginx.error();
  // A base URL with a trailing slash and a sub-path, as a CDN gives it.
  miren::testing::MakeFolder(server_root_.path(), "cdn");
  std::filesystem::create_symlink(server_root_.path(), server_root_.Native("cdn/live"));
  WriteSettingsForUrl(nginx.BaseUrl() + "/cdn/live/", "Threads = 8\r\n");

  std::optional<Report> report = RunPatchNow();
  ASSERT_TRUE(report);
  EXPECT_EQ(ReportWithoutTime(*report),
            "result ok\r\nthreads 8\r\nversion 77\r\nmanifest_files 64\r\nneeded 64\r\n"
            "downloaded 64\r\npruned 0\r\nms *\r\nerror \r\n");
  ExpectReleaseInstalled(files);

  // Changed on the server: the next run fetches exactly that file.
  files[3].contents = "HELLO";
  miren::testing::WriteRelease(server_root_.path(), 78, files);
  std::optional<Report> update = RunPatchNow();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->values["result"], "ok") << update->values["error"];
  EXPECT_EQ(update->values["version"], "78");
  EXPECT_EQ(update->values["needed"], "1");
  EXPECT_EQ(update->values["downloaded"], "1");
  EXPECT_EQ(GameFile("Readme+Notes.txt"), "HELLO");
}

}  // namespace
}  // namespace miren
