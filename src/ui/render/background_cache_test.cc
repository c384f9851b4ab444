#include "ui/render/background_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ui/render/background_placement.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/toolkit.h"

namespace miren {
namespace {

using platform::AlphaOf;
using platform::BlueOf;
using platform::GreenOf;
using platform::PixelFormat;
using platform::RedOf;
using platform::WithAlpha;
using testing::Near;
using testing::Over;

TEST(BackgroundPlacementTest, CoversTheWindowAndPullsTheFocusTowardsItsPoint) {
  struct Case {
    const char* name;
    int w, h;
    BackgroundPlacement placement;
    float x, y, width, height;
    bool mirrored;
  } cases[] = {
      // 1100 / 1920 < 700 / 1080: the height decides, x = 682 - 1244.44 * 0.6.
      {"full HD, no entry", 1920, 1080, {}, -64.667f, 0, 1244.44f, 700, false},
      // Doubled and mirrored: focus x 1 - 0.5; x = 682 - 2488.9 / 2, y = 280 - 1400 / 2.
      {"zoom 2 flipped", 1920, 1080, {0.5f, 0.5f, 2, 1}, -562.44f, -420, 2488.89f, 1400, true},
      {"zoom 0.5 is 1", 1920, 1080, {0.6f, 0.3f, 0.5f, 0}, -64.667f, 0, 1244.44f, 700, false},
      // The focus cannot pull the picture off the right or bottom edge.
      {"focus at the far corner", 1920, 1080, {1, 1, 1, 0}, -144.44f, 0, 1244.44f, 700, false},
      // Nor off the left or top edge.
      {"focus at the near corner", 2200, 1400, {0, 0, 2, 0}, 0, 0, 2200, 1400, false},
      // Flip mirrors the focus: 0.9 acts as 0.1, and 682 - 220 is cut to 0.
      {"flip mirrors the focus", 2200, 1400, {0.9f, 0.3f, 2, 1}, 0, -140, 2200, 1400, true},
      {"no flip with that focus", 2200, 1400, {0.9f, 0.3f, 2, 0}, -1100, -140, 2200, 1400, false},
      // A tall picture: the width decides; y = 280 - 2200 * 0.3.
      {"portrait", 700, 1400, {}, 0, -380, 1100, 2200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacedBackground placed = PlaceBackground(c.w, c.h, c.placement);
    EXPECT_NEAR(placed.rect.x, c.x, 0.01);
    EXPECT_NEAR(placed.rect.y, c.y, 0.01);
    EXPECT_NEAR(placed.rect.width, c.width, 0.01);
    EXPECT_NEAR(placed.rect.height, c.height, 0.01);
    EXPECT_EQ(placed.mirrored, c.mirrored);
    EXPECT_LE(placed.rect.x, 0);
    EXPECT_GE(placed.rect.right(), 1100 - 0.01);
    EXPECT_GE(placed.rect.bottom(), 700 - 0.01);
  }
}

// Left half red, right half blue, the window's size: placed 1:1.
Bitmap HalvesPicture() {
  Bitmap b(1100, 700, PixelFormat::kArgb);
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1100; ++x) b.SetPixel(x, y, x < 550 ? 0xFFFF0000 : 0xFF0000FF);
  return b;
}

TEST(BackgroundCacheTest, PictureMirroredByItsPlacement) {
  const Bitmap picture = HalvesPicture();
  const Argb accent = 0xFF20C040;
  BackgroundSource source;
  source.picture = &picture;
  source.accent = accent;
  BackgroundLayers layers;
  BuildBackgroundCache(source, &layers);
  ASSERT_EQ(layers.composed.width(), 1100);
  ASSERT_EQ(layers.composed.height(), 700);
  ASSERT_EQ(layers.composed.format(), PixelFormat::kPremultipliedArgb);
  // (1000, 200) lies under the accent tint alone: no gradient, glow or card.
  EXPECT_TRUE(Near(layers.composed.GetPixel(1000, 200), Over(0xFF0000FF, WithAlpha(accent, 0x12))));

  source.placement = ParseBackgroundPlacement("0.5 , 0.5 , 1 , 1");
  BuildBackgroundCache(source, &layers);
  EXPECT_TRUE(Near(layers.composed.GetPixel(1000, 200), Over(0xFFFF0000, WithAlpha(accent, 0x12))));
}

TEST(BackgroundCacheTest, WithoutAPictureTheAccentGradientShowsAndIsBlurred) {
  const Argb accent = 0xFF8C5AFF;
  BackgroundSource source;
  source.accent = accent;
  BackgroundLayers layers;
  BuildBackgroundCache(source, &layers);
  const Argb start = BlendColor(accent, 10, 11, 20, 0.55f, 0xFF);
  // The gradient runs along the diagonal: (1000, 200) projects to t = 0.7294.
  const double t = (1000.0 * 1100 + 200.0 * 700) / (1100.0 * 1100 + 700.0 * 700);
  const Argb gradient = testing::Lerp(start, Palette::Background, t);
  EXPECT_TRUE(Near(layers.composed.GetPixel(1000, 200), Over(gradient, WithAlpha(accent, 0x12))));
  // The blurred copy holds the gradient too: bright at the top left, dark at the bottom right.
  EXPECT_TRUE(Near(layers.blurred.GetPixel(2, 2), start, 6));
  EXPECT_TRUE(Near(layers.blurred.GetPixel(1097, 697), Palette::Background, 6));
}

TEST(BackgroundCacheTest, BlurredCopyMixesButKeepsItsEdges) {
  Bitmap blurred = BlurredCopy(HalvesPicture().ConvertedTo(PixelFormat::kPremultipliedArgb));
  ASSERT_EQ(blurred.width(), 1100);
  ASSERT_EQ(blurred.height(), 700);
  // The mirrored wrap keeps the corners at full strength and opaque.
  EXPECT_TRUE(Near(blurred.GetPixel(0, 0), 0xFFFF0000, 8));
  EXPECT_TRUE(Near(blurred.GetPixel(1099, 699), 0xFF0000FF, 8));
  for (int x : {0, 1099})
    for (int y : {0, 350, 699}) EXPECT_EQ(AlphaOf(blurred.GetPixel(x, y)), 255) << x << "," << y;
  // Across the seam the two colours run into each other over many pixels.
  Argb seam = blurred.GetPixel(550, 350);
  EXPECT_GT(RedOf(seam), 60);
  EXPECT_GT(BlueOf(seam), 60);
  Argb near = blurred.GetPixel(545, 350);
  EXPECT_GT(BlueOf(near), 10) << "5 pixels from the seam still shows the other side";
}

TEST(BackgroundCacheTest, ReductionAveragesInsteadOfSkippingPixels) {
  // One-pixel stripes: a filter that samples a few pixels shows black or
  // white bands; an average is an even grey.
  Bitmap stripes(1760, 1120, PixelFormat::kPremultipliedArgb);
  for (int y = 0; y < 1120; ++y)
    for (int x = 0; x < 1760; ++x) stripes.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  Bitmap reduced = ReduceBitmap(stripes, 220, 140);
  ASSERT_EQ(reduced.width(), 220);
  ASSERT_EQ(reduced.height(), 140);
  for (auto [x, y] : {std::pair{0, 0}, {110, 70}, {219, 139}, {37, 101}}) {
    EXPECT_TRUE(Near(reduced.GetPixel(x, y), 0xFF808080, 3)) << x << "," << y;
  }
  // Halving stops before it would pass the size asked for.
  EXPECT_EQ(ReduceBitmap(stripes, 600, 400).width(), 880);
  EXPECT_TRUE(ReduceBitmap(stripes, 1000, 1000).empty()) << "already less than twice";
  // The picture and the blur go through it: the stripes come out grey.
  BackgroundSource source;
  source.picture = &stripes;
  BackgroundLayers layers;
  BuildBackgroundCache(source, &layers);
  const Argb blurred = layers.blurred.GetPixel(550, 350);
  EXPECT_TRUE(Near(blurred, 0xFF808080, 6));
}

int BrightPixels(const Bitmap& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      Argb p = b.GetPixel(x, y);
      if (RedOf(p) > 180 && GreenOf(p) > 180 && BlueOf(p) > 180) ++n;
    }
  return n;
}

TEST(BackgroundCacheTest, HeaderShowsTheLogoOrTheTitleAndTheEventBlock) {
  Bitmap logo(200, 100, PixelFormat::kArgb);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) logo.SetPixel(x, y, 0xFF10E020);
  BackgroundSource source;
  source.windowTitle = "TARV Online";
  source.serverName = "miren";
  source.clientVersionText = "3.0.53";
  BackgroundLayers withTitle;
  BuildBackgroundCache(source, &withTitle);
  EXPECT_GT(BrightPixels(withTitle.composed, 108, 20, 508, 80), 100) << "the title";
  EXPECT_GT(BrightPixels(withTitle.composed, 19, 30, 65, 76), 20) << "the monogram";
  // No event: no accent bar.
  EXPECT_FALSE(Near(withTitle.composed.GetPixel(113, 170), kDefaultAccent, 20));

  source.logo = &logo;
  source.eventTitle = "Summer Siege";
  source.eventLine1 = "Double drops all week";
  BackgroundLayers withLogo;
  BuildBackgroundCache(source, &withLogo);
  // 200 x 100 drawn 192 x 96 at (106, 18).
  EXPECT_TRUE(Near(withLogo.composed.GetPixel(200, 60), 0xFF10E020, 4));
  EXPECT_TRUE(Near(withLogo.composed.GetPixel(290, 100), 0xFF10E020, 4));
  EXPECT_FALSE(Near(withLogo.composed.GetPixel(310, 60), 0xFF10E020, 60));
  EXPECT_EQ(withLogo.composed.GetPixel(113, 170), kDefaultAccent);
  EXPECT_GT(BrightPixels(withLogo.composed, 128, 132, 648, 176), 100) << "the event title";

  source.serverName = "";
  BackgroundLayers noName;
  BuildBackgroundCache(source, &noName);
  EXPECT_EQ(BrightPixels(noName.composed, 19, 30, 65, 76), 0) << "an empty monogram circle";
}

}  // namespace
}  // namespace miren
