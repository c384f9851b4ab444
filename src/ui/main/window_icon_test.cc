#include "ui/main/window_icon.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/image_codec.h"

namespace miren {
namespace {

TEST(WindowIconTest, AMonogramCircleOnTheAccent) {
  const platform::Bitmap icon = MakeWindowIcon(0xFF8C5AFF, "tarv Online");
  ASSERT_EQ(icon.width(), kWindowIconSize);
  ASSERT_EQ(icon.height(), kWindowIconSize);
  EXPECT_EQ(icon.format(), platform::PixelFormat::kArgb);
  // Outside the circle: transparent.
  EXPECT_EQ(platform::AlphaOf(icon.GetPixel(0, 0)), 0);
  EXPECT_EQ(platform::AlphaOf(icon.GetPixel(63, 63)), 0);
  // Inside, away from the letter: opaque and of the accent's hue (blue and
  // red above green), lighter towards the top left.
  const platform::Argb light = icon.GetPixel(14, 22);
  const platform::Argb dark = icon.GetPixel(50, 44);
  EXPECT_EQ(platform::AlphaOf(light), 255);
  EXPECT_GT(platform::BlueOf(light), platform::GreenOf(light));
  EXPECT_GT(platform::RedOf(light) + platform::GreenOf(light) + platform::BlueOf(light),
            platform::RedOf(dark) + platform::GreenOf(dark) + platform::BlueOf(dark));
  // The letter is white-ish somewhere in the middle.
  int whitePixels = 0;
  for (int y = 16; y < 48; ++y) {
    for (int x = 16; x < 48; ++x) {
      const platform::Argb p = icon.GetPixel(x, y);
      if (platform::RedOf(p) > 230 && platform::GreenOf(p) > 230 && platform::BlueOf(p) > 230) {
        ++whitePixels;
      }
    }
  }
  EXPECT_GT(whitePixels, 40);
  // Without a name the circle stays empty.
  const platform::Bitmap plain = MakeWindowIcon(0xFF8C5AFF, "");
  int plainWhite = 0;
  for (int y = 16; y < 48; ++y) {
    for (int x = 16; x < 48; ++x) {
      const platform::Argb p = plain.GetPixel(x, y);
      if (platform::RedOf(p) > 230 && platform::GreenOf(p) > 230 && platform::BlueOf(p) > 230) {
        ++plainWhite;
      }
    }
  }
  EXPECT_EQ(plainWhite, 0);

  const std::string folder = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts";
  platform::CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build");
  platform::CreateFolder(folder);
  std::string error;
  EXPECT_TRUE(platform::SavePngFile(icon, folder + "/window-icon.png", &error)) << error;
}

}  // namespace
}  // namespace miren
