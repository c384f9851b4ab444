#include "tools/demo/demo_release.h"

#include <gtest/gtest.h>

#include "patch/manifest.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "theme/image_pack.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

TEST(DemoReleaseTest, PublishesCleanlyWithTheToolkit) {
  miren::testing::ScopedTempDir dir;
  const DemoLayout layout{dir.Native("release"), dir.Native("art"), dir.Native("web")};
  DemoSummary summary;
  std::string error;
  ASSERT_TRUE(WriteDemoRelease(layout, 1748782800000, 90, &summary, &error)) << error;
  EXPECT_GE(summary.files, 200u);
  EXPECT_EQ(miren::testing::ListTreeFiles(layout.release).size(), summary.files);
  EXPECT_EQ(miren::testing::ReadTestFile(dir.Native("web/club-war.json")),
            "{\"now\": \"2025-06-01T13:00:00.000Z\", \"nextAt\": \"2025-06-01T14:30:00.000Z\"}\n");

  const CommandResult pack = RunCommand(
      RunImagePackCommand, {layout.art, dir.Native("release/Textures/miren_launcher.mpk")});
  ASSERT_EQ(pack.exit, kExitOk) << pack.err;
  EXPECT_EQ(pack.err, "");  // every image is one the launcher shows
  CImagePack images;
  ASSERT_TRUE(images.Load(dir.Native("release/Textures/miren_launcher.mpk")));
  EXPECT_EQ(images.List("logos", ".png").size(), 1u);
  EXPECT_EQ(images.List("backgrounds", ".png").size(), 2u);

  const CommandResult manifest = RunCommand(RunManifestCommand, {layout.release, "--version", "1"});
  ASSERT_EQ(manifest.exit, kExitOk) << manifest.err;
  EXPECT_EQ(manifest.err, "");
  PatchManifest parsed;
  ASSERT_TRUE(
      ParseManifest(miren::testing::ReadTestFile(dir.Native("release/manifest.txt")), &parsed));
  EXPECT_EQ(parsed.files.size(), summary.files + 1);
}

}  // namespace
}  // namespace miren::tools
