#include "theme/theme_images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "theme/image_pack_writer.h"
#include "theme/theme_fixtures.h"

namespace miren {
namespace {

using platform::Argb;
using testing::FlatPng;
using testing::WriteTestFile;

const std::uint64_t kDay = 154000;
ImageChoiceClock OnDay(std::uint64_t day) {
  return ImageChoiceClock{day * kFileTimeUnitsPerDay + 1, 0};
}

// Each test image has its own colour, so the loaded image tells which file
// was chosen.
Argb ColourOf(int n) { return platform::MakeArgb(0xFF, 40 + 20 * n, 200 - 20 * n, 90); }

void WritePack(const testing::ScopedTempDir& dir, const std::vector<ImagePackFile>& files) {
  std::string pack, error;
  ASSERT_TRUE(BuildImagePack(files, 3, 4, &pack, &error)) << error;
  WriteTestFile(dir.path(), "Textures/miren_launcher.mpk", pack);
}

TEST(ReadThemeSettingsTest, TakesTheChoicesAndSlidesFromTheLauncherSettings) {
  testing::ScopedTempDir dir;
  WriteTestFile(dir.path(), "empty.ini", "");
  WriteTestFile(dir.path(), "launcher.ini",
                "[Launcher]\r\nTheme = 2\r\nBackground=Random\r\n[Thumbs]\r\n"
                "Item1=a.png|First|https://a.example/\r\nItem8= h.png \r\nItem9=i.png\r\n"
                "Item0=z.png\r\n");
  CIniDocument none;
  ASSERT_TRUE(none.Load(dir.Native("empty.ini"), {}));
  ThemeSettings defaults = ReadThemeSettings(none);
  EXPECT_EQ(defaults.theme, "daily");
  EXPECT_EQ(defaults.background, "daily");
  for (const std::string& item : defaults.thumbs) EXPECT_EQ(item, "");

  CIniDocument ini;
  ASSERT_TRUE(ini.Load(dir.Native("launcher.ini"), {}));
  ThemeSettings read = ReadThemeSettings(ini);
  EXPECT_EQ(read.theme, "2");
  EXPECT_EQ(read.background, "Random");
  EXPECT_EQ(read.thumbs[0], "a.png|First|https://a.example/");
  for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(read.thumbs[i], "") << i;
  EXPECT_EQ(read.thumbs[7], "h.png");
}

TEST(SplitGalleryValueTest, TokenisesLikeATokenizer) {
  struct Case {
    const char* value;
    std::array<std::string, 3> fields;
  } cases[] = {
      {"slide1.png|Summer event|", {"slide1.png", "Summer event", ""}},
      {"slide1.png||https://x.example/", {"slide1.png", "https://x.example/", ""}},
      {"|||a.png | caption | link | extra", {"a.png", "caption", "link"}},
      {"  a.png  ", {"a.png", "", ""}},
      {"|||", {"", "", ""}},
      {"a.png|  |link", {"a.png", "", "link"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SplitGalleryValue(c.value), c.fields);
  }
}

TEST(LoadThemeImagesTest, LooseFilesChooseLogoAndBackgroundByDay) {
  testing::ScopedTempDir dir;
  for (int i = 0; i < 3; ++i) {
    WriteTestFile(dir.path(), "launcher/logos/logo" + std::to_string(i) + ".png",
                  FlatPng(40, 20, ColourOf(i)));
  }
  WriteTestFile(dir.path(), "launcher/logos/notes.txt", "not a logo");
  testing::MakeFolder(dir.path(), "launcher/logos/folder.png");
  // b.jpg sorts before a.png: all ".jpg" come first. (The file is a PNG in
  // disguise; the decoder goes by the signature.)
  WriteTestFile(dir.path(), "launcher/backgrounds/a.png", FlatPng(8, 8, ColourOf(5)));
  WriteTestFile(dir.path(), "launcher/backgrounds/b.jpg", FlatPng(8, 8, ColourOf(6)));
  WriteTestFile(dir.path(), "launcher/backgrounds/C.PNG", FlatPng(8, 8, ColourOf(7)));

  const std::vector<std::string> backgroundOrder = {"b.jpg", "C.PNG", "a.png"};
  for (std::uint64_t day = kDay; day < kDay + 4; ++day) {
    SCOPED_TRACE(day);
    CImagePack pack;
    ThemeImages theme;
    LoadThemeImages(dir.path(), ThemeSettings{}, OnDay(day), pack, &theme);
    ASSERT_FALSE(theme.logo.empty());
    EXPECT_EQ(theme.logo.GetPixel(0, 0), ColourOf(static_cast<int>(day % 3)));
    EXPECT_EQ(theme.accentColor, ColourOf(static_cast<int>(day % 3)));
    std::size_t b = (day + 3) % 3;
    EXPECT_EQ(theme.backgroundName, backgroundOrder[b]);
    EXPECT_EQ(theme.background.width(), 8);
  }

  ThemeSettings second;
  second.theme = "2";
  second.background = "1";
  CImagePack pack;
  ThemeImages theme;
  LoadThemeImages(dir.path(), second, OnDay(kDay), pack, &theme);
  EXPECT_EQ(theme.logo.GetPixel(0, 0), ColourOf(1));
  EXPECT_EQ(theme.backgroundName, "b.jpg");
}

TEST(LoadThemeImagesTest, NoImagesLeaveTheDefaults) {
  testing::ScopedTempDir dir;
  WriteTestFile(dir.path(), "launcher/logos/broken.png", "garbage");
  WriteTestFile(dir.path(), "launcher/logos/grey.png", "garbage");
  CImagePack pack;
  ThemeImages theme;
  LoadThemeImages(dir.path(), ThemeSettings{}, OnDay(kDay), pack, &theme);
  EXPECT_TRUE(theme.logo.empty());
  EXPECT_EQ(theme.accentColor, 0xFF8C5AFFu);
  EXPECT_TRUE(theme.background.empty());
  EXPECT_EQ(theme.backgroundName, "");

  // Named pipes in place of the pack and of the only logo are skipped, not
  // waited on.
  testing::ScopedTempDir pipes;
  testing::MakeFolder(pipes.path(), "Textures");
  testing::MakeFolder(pipes.path(), "launcher/logos");
  testing::MakeNamedPipe(pipes.Native("Textures/miren_launcher.mpk"));
  testing::MakeNamedPipe(pipes.Native("launcher/logos/pipe.png"));
  ThemeImages piped;
  LoadThemeImages(pipes.path(), ThemeSettings{}, OnDay(kDay), pack, &piped);
  EXPECT_FALSE(pack.IsLoaded());
  EXPECT_TRUE(piped.logo.empty());

  // A grey logo is shown but keeps the accent colour.
  testing::ScopedTempDir greyDir;
  WriteTestFile(greyDir.path(), "launcher/logos/grey.png", FlatPng(30, 30, 0xFF777777));
  ThemeImages grey;
  LoadThemeImages(greyDir.path(), ThemeSettings{}, OnDay(kDay), pack, &grey);
  EXPECT_FALSE(grey.logo.empty());
  EXPECT_EQ(grey.accentColor, 0xFF8C5AFFu);
}

TEST(LoadThemeImagesTest, APackIsUsedInsteadOfLooseFilesEvenWhenItHasNone) {
  testing::ScopedTempDir dir;
  WriteTestFile(dir.path(), "launcher/logos/loose.png", FlatPng(8, 8, ColourOf(1)));
  WriteTestFile(dir.path(), "launcher/backgrounds/loose.jpg", FlatPng(8, 8, ColourOf(2)));
  WritePack(dir, {{"LOGOS/Main.PNG", FlatPng(8, 8, ColourOf(3))},
                  {"thumbs/t.png", FlatPng(8, 8, ColourOf(4))}});
  CImagePack pack;
  ThemeImages theme;
  LoadThemeImages(dir.path(), ThemeSettings{}, OnDay(kDay), pack, &theme);
  EXPECT_TRUE(pack.IsLoaded());
  EXPECT_EQ(theme.logo.GetPixel(0, 0), ColourOf(3));
  EXPECT_TRUE(theme.background.empty());  // the pack has no backgrounds
}

TEST(LoadThemeImagesTest, ARejectedPackFallsBackToLooseFiles) {
  testing::ScopedTempDir dir;
  WriteTestFile(dir.path(), "launcher/logos/loose.png", FlatPng(8, 8, ColourOf(1)));
  // 10001 entries claimed, 10000 present.
  std::string payload = testing::ImagePackCount(10001);
  for (int i = 0; i < 10000; ++i) payload += testing::ImagePackEntry("logos/x.png", 0, 0);
  WriteTestFile(dir.path(), "Textures/miren_launcher.mpk", testing::WrapImagePackPayload(payload));

  CImagePack imagePack;
  ThemeImages theme;
  LoadThemeImages(dir.path(), ThemeSettings{}, OnDay(kDay), imagePack, &theme);
  EXPECT_FALSE(imagePack.IsLoaded());
  EXPECT_EQ(theme.logo.GetPixel(0, 0), ColourOf(1));
}

TEST(LoadGalleryTest, SlidesComeFromThePackOrLooseFilesInKeyOrder) {
  testing::ScopedTempDir dir;
  WritePack(dir, {{"thumbs/packed.png", FlatPng(840, 190, ColourOf(1))}});
  WriteTestFile(dir.path(), "launcher/thumbs/loose.png", FlatPng(100, 100, ColourOf(2)));
  WriteTestFile(dir.path(), "launcher/thumbs/broken.png", "garbage");
  ThemeSettings settings;
  settings.thumbs[0] = "loose.png | Summer event |";
  settings.thumbs[1] = "";
  settings.thumbs[2] = "missing.png|Never shown|https://x.example/";
  settings.thumbs[3] = "||";
  settings.thumbs[4] = "broken.png|Broken|";
  settings.thumbs[6] = "packed.png||https://news.example/a";
  CImagePack pack;
  ThemeImages theme;
  LoadGallery(dir.path(), settings, pack, &theme);
  ASSERT_EQ(theme.gallery.size(), 2u);
  EXPECT_EQ(theme.gallery[0].caption, "Summer event");
  EXPECT_EQ(theme.gallery[0].link, "");
  EXPECT_EQ(theme.gallery[1].caption, "https://news.example/a");
  EXPECT_EQ(theme.gallery[1].link, "");
  for (const GalleryItem& item : theme.gallery) {
    EXPECT_EQ(item.thumbnail.width(), kGalleryWidth);
    EXPECT_EQ(item.thumbnail.height(), kGalleryHeight);
    EXPECT_EQ(item.thumbnail.format(), platform::PixelFormat::kPremultipliedArgb);
  }
  EXPECT_EQ(theme.gallery[0].thumbnail.GetPixel(0, 0), ColourOf(2));
  EXPECT_EQ(theme.gallery[1].thumbnail.GetPixel(419, 189), ColourOf(1));
}

TEST(MakeGalleryThumbnailTest, CoversTheSlideAndCutsTheOverflowEvenly) {
  // A tall image: left third red, middle green, right third blue, with a
  // black band at the top and bottom that the cut removes.
  platform::Bitmap tall(300, 600, platform::PixelFormat::kArgb);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 300; ++x) {
      Argb c = x < 100 ? 0xFFFF0000 : x < 200 ? 0xFF00FF00 : 0xFF0000FF;
      if (y < 150 || y >= 450) c = 0xFF000000;
      tall.SetPixel(x, y, c);
    }
  }
  // scale = max(420 / 300, 190 / 600) = 1.4: 420 x 840, cut 325 above and below.
  platform::Bitmap t = MakeGalleryThumbnail(tall);
  ASSERT_EQ(t.width(), 420);
  EXPECT_EQ(t.GetPixel(10, 95), 0xFFFF0000u);
  EXPECT_EQ(t.GetPixel(210, 95), 0xFF00FF00u);
  EXPECT_EQ(t.GetPixel(410, 95), 0xFF0000FFu);
  EXPECT_EQ(platform::AlphaOf(t.GetPixel(0, 0)), 0xFF);
  EXPECT_EQ(platform::AlphaOf(t.GetPixel(419, 189)), 0xFF);
  EXPECT_NE(t.GetPixel(210, 0), 0xFF000000u);  // the black bands are cut off
  EXPECT_NE(t.GetPixel(210, 189), 0xFF000000u);
}

}  // namespace
}  // namespace miren
