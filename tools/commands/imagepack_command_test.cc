#include <gtest/gtest.h>

#include "platform/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "theme/image_pack.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::PathExists;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

std::string Png(int width, int height) {
  platform::Bitmap bitmap(width, height, platform::PixelFormat::kArgb);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, 0xFF2080C0);
  }
  std::string png;
  std::string error;
  EXPECT_TRUE(platform::EncodePng(bitmap, &png, &error)) << error;
  return png;
}

TEST(ImagePackCommandTest, BuildsAPackTheLauncherLoadsAndLists) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "art/logos/Main.png", Png(40, 20));
  WriteTestFile(dir.path(), "art/backgrounds/night sky.png", Png(64, 40));
  WriteTestFile(dir.path(), "art/thumbs/slide+1.png", Png(21, 19));
  WriteTestFile(dir.path(), "art/thumbs/notes.txt", "not an image");
  WriteTestFile(dir.path(), "art/thumbs/nested/x.png", Png(2, 2));
  // Read, a pipe would wait for a writer forever.
  testing::MakeNamedPipe(dir.Native("art/thumbs/pipe.png"));
  const CommandResult build =
      RunCommand(RunImagePackCommand, {dir.Native("art"), dir.Native("pack.mpk")});
  ASSERT_EQ(build.exit, kExitOk) << build.err;
  EXPECT_NE(build.err.find("thumbs/notes.txt is neither PNG nor JPEG"), std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find("skipping thumbs/nested"), std::string::npos) << build.err;
  EXPECT_NE(build.err.find("skipping thumbs/pipe.png (not a plain file)"), std::string::npos)
      << build.err;

  CImagePack pack;
  ASSERT_TRUE(pack.Load(dir.Native("pack.mpk")));
  EXPECT_EQ(pack.count(), 4u);
  EXPECT_EQ(pack.List("logos", ".png"), (std::vector<std::string>{"Main.png"}));
  EXPECT_EQ(pack.List("backgrounds", ".png"), (std::vector<std::string>{"night sky.png"}));
  const platform::Bitmap slide = pack.LoadImage("thumbs", "slide+1.png");
  EXPECT_EQ(slide.width(), 21);
  EXPECT_EQ(slide.height(), 19);

  const CommandResult list = RunCommand(RunImagePackCommand, {"--list", dir.Native("pack.mpk")});
  ASSERT_EQ(list.exit, kExitOk) << list.err;
  EXPECT_NE(list.out.find(": 4 images\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  logos/Main.png  40x20\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  backgrounds/night sky.png  64x40\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  thumbs/notes.txt  (does not decode)\n"), std::string::npos)
      << list.out;
}

TEST(ImagePackCommandTest, WarnsAboutNamesThatDifferOnlyInCase) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "art/logos/Main.png", Png(4, 4));
  WriteTestFile(dir.path(), "art/logos/main.png", Png(8, 8));
  WriteTestFile(dir.path(), "art/thumbs/main.png", Png(2, 2));  // another folder: no clash
  const CommandResult build =
      RunCommand(RunImagePackCommand, {dir.Native("art"), dir.Native("pack.mpk")});
  ASSERT_EQ(build.exit, kExitOk) << build.err;
  EXPECT_NE(build.err.find("warning: logos/Main.png and logos/main.png differ only in case: "
                           "the launcher always shows logos/Main.png\n"),
            std::string::npos)
      << build.err;
  EXPECT_EQ(build.err.find("thumbs/main.png"), std::string::npos) << build.err;
}

TEST(ImagePackCommandTest, RefusesWhatTheLauncherCannotTake) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "long/thumbs/" + std::string(89, 'n'), Png(2, 2));  // 96 with folder
  WriteTestFile(dir.path(), "fits/thumbs/" + std::string(88, 'n'), Png(2, 2));  // 95
  miren::testing::MakeFolder(dir.path(), "empty/logos");
  miren::testing::MakeFolder(dir.path(), "unrelated/other");
  WriteTestFile(dir.path(), "not-a-folder/logos", "a file where the folder belongs");
  WriteTestFile(dir.path(), "not-a-folder/thumbs/slide.png", Png(2, 2));
  const struct {
    const char* name;
    const char* folder;
    int exit;
    const char* message;
  } kCases[] = {
      {"long name", "long", kExitFailed, "longer than 95 bytes"},
      {"no images", "empty", kExitFailed, "no images"},
      {"no folders", "unrelated", kExitFailed, "none of logos/"},
      {"missing", "missing", kExitFailed, "cannot read the folder"},
      {"unreadable folder", "not-a-folder", kExitFailed, "cannot read the folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run =
        RunCommand(RunImagePackCommand, {dir.Native(c.folder), dir.Native("out.mpk")});
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(dir.Native("out.mpk")));
  }
  EXPECT_EQ(RunCommand(RunImagePackCommand, {dir.Native("fits"), dir.Native("out.mpk")}).exit,
            kExitOk);

  WriteTestFile(dir.path(), "broken.mpk", "QZPK\x01\0\0\0garbage");
  const CommandResult list = RunCommand(RunImagePackCommand, {"--list", dir.Native("broken.mpk")});
  EXPECT_EQ(list.exit, kExitFailed);
  EXPECT_NE(list.err.find("not a readable image pack"), std::string::npos) << list.err;
}

}  // namespace
}  // namespace miren::tools
