#include "ui/render/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/image_codec.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using platform::AlphaOf;
using platform::BlueOf;
using platform::GreenOf;
using platform::PixelFormat;
using platform::RedOf;

struct Surface {
  Bitmap bitmap;
  std::unique_ptr<Canvas> canvas;

  Surface(int w, int h) : bitmap(w, h, PixelFormat::kPremultipliedArgb) {
    canvas = platform::CreateBitmapCanvas(&bitmap);
    SetHighQuality(*canvas);
  }
  Argb At(int x, int y) {
    canvas->Flush();
    return bitmap.GetPixel(x, y);
  }
  int AlphaAt(int x, int y) { return AlphaOf(At(x, y)); }
};

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
}

struct Extent {
  int left, top, right, bottom;
  bool empty() const { return right < left; }
};

Extent InkExtent(const Bitmap& b, int threshold = 0, int fromX = 0, int toX = -1) {
  if (toX < 0) toX = b.width() - 1;
  Extent e{b.width(), b.height(), -1, -1};
  for (int y = 0; y < b.height(); ++y) {
    for (int x = fromX; x <= toX; ++x) {
      if (AlphaOf(b.GetPixel(x, y)) > threshold) {
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
      }
    }
  }
  return e;
}

TEST(BlendColorTest, MovesEachChannelAndTruncates) {
  struct Case {
    Argb base;
    int r, g, b;
    float t;
    int alpha;
    Argb expected;
  } cases[] = {
      {0xFF8C5AFF, 255, 255, 255, 0.25f, 0xFF, 0xFFA883FF},
      {0xFF8C5AFF, 255, 255, 255, 0.0f, 0x80, 0x808C5AFF},
      {0xFF8C5AFF, 255, 255, 255, 1.0f, 0xFF, 0xFFFFFFFF},
      // Towards a darker colour: 140 - 130 * 0.35 = 94.5 -> 94, 90 - 79 * 0.35 = 62.35 -> 62.
      {0xFF8C5AFF, 10, 11, 20, 0.35f, 0xFF, 0xFF5E3EAC},
      {0x00000000, 255, 0, 0, 0.5f, 0x12, 0x127F0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.base << " t=" << c.t);
    EXPECT_EQ(BlendColor(c.base, c.r, c.g, c.b, c.t, c.alpha), c.expected);
  }
}

TEST(RoundedRectTest, CornersAreTransparentAndTheMiddleFilled) {
  Surface s(60, 40);
  FillRoundedRect(*s.canvas, RectF{10, 10, 40, 20}, 6, 0xFFFFFFFF);
  EXPECT_EQ(s.AlphaAt(30, 20), 0xFF);
  EXPECT_EQ(s.AlphaAt(30, 10), 0xFF);  // the straight top edge
  EXPECT_EQ(s.AlphaAt(10, 10), 0);     // each corner pixel
  EXPECT_EQ(s.AlphaAt(49, 10), 0);
  EXPECT_EQ(s.AlphaAt(49, 29), 0);
  EXPECT_EQ(s.AlphaAt(10, 29), 0);
  EXPECT_EQ(s.AlphaAt(9, 20), 0);  // outside
}

TEST(RoundedRectTest, RadiusAboveHalfTheSideGivesAStadium) {
  for (float radius : {10.0f, 25.0f, 1000.0f}) {
    SCOPED_TRACE(radius);
    Surface s(60, 40);
    FillRoundedRect(*s.canvas, RectF{10, 10, 40, 20}, radius, 0xFFFFFFFF);
    EXPECT_EQ(s.AlphaAt(30, 10), 0xFF);  // straight middle of the long sides
    EXPECT_EQ(s.AlphaAt(30, 29), 0xFF);
    EXPECT_EQ(s.AlphaAt(12, 20), 0xFF);  // inside the round ends
    EXPECT_EQ(s.AlphaAt(47, 20), 0xFF);
    EXPECT_EQ(s.AlphaAt(11, 11), 0);  // cut away by the round ends
    EXPECT_EQ(s.AlphaAt(48, 28), 0);
    EXPECT_EQ(s.AlphaAt(5, 20), 0);  // nothing bulges outwards
    EXPECT_EQ(s.AlphaAt(30, 5), 0);
  }
}

TEST(RoundedRectTest, ZeroRadiusIsASharpRectangle) {
  Surface s(30, 30);
  FillRoundedRect(*s.canvas, RectF{5, 5, 20, 20}, 0, 0xFFFFFFFF);
  EXPECT_EQ(s.AlphaAt(5, 5), 0xFF);
  EXPECT_EQ(s.AlphaAt(24, 24), 0xFF);
  EXPECT_EQ(s.AlphaAt(4, 5), 0);
}

TEST(GlassCardTest, ShadowTintOutlineAndBlurredBackground) {
  Bitmap blurred(120, 100, PixelFormat::kPremultipliedArgb);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) blurred.SetPixel(x, y, 0xFFFF0000);

  Surface plain(120, 100);
  DrawGlassCard(*plain.canvas, RectF{20, 20, 80, 60}, 12, 150, kDefaultAccent, nullptr);
  Argb middle = plain.At(60, 70);
  // Three shadow layers of 0x16, the tint 150 and the accent's faint wash.
  EXPECT_NEAR(AlphaOf(middle), 178, 3);
  EXPECT_EQ(plain.AlphaAt(60, 5), 0);   // well outside the shadow
  EXPECT_GT(plain.AlphaAt(60, 84), 0);  // the shadow hangs below the card
  EXPECT_LT(plain.AlphaAt(60, 84), 0x50);
  // The sheen makes the top of the card lighter than its bottom.
  EXPECT_GT(RedOf(plain.At(60, 24)), RedOf(plain.At(60, 70)));

  Surface glass(120, 100);
  DrawGlassCard(*glass.canvas, RectF{20, 20, 80, 60}, 12, 150, kDefaultAccent, &blurred);
  Argb tinted = glass.At(60, 70);
  EXPECT_EQ(AlphaOf(tinted), 0xFF);
  EXPECT_GT(RedOf(tinted), 0x40);
  EXPECT_LT(RedOf(tinted), 0xA0);
  // The blurred picture stays inside the rounded corners.
  EXPECT_LT(RedOf(glass.At(21, 21)), 0x40);
  EXPECT_EQ(glass.canvas->interpolationMode(), platform::InterpolationMode::kHighQualityBicubic);
}

// Alpha of n layers of one alpha drawn over each other.
double Layered(int alpha, int n) { return 255.0 * (1.0 - std::pow(1.0 - alpha / 255.0, n)); }

TEST(GlassCardTest, TheShadowHasThreeLayersAndHangsThreePixelsLow) {
  // Card (20, 20, 80, 60): the layers reach 6, 4 and 2 pixels out on the
  // left and right, 3, 1 and -1 above and 9, 7 and 5 below.
  struct Probe {
    int x, y, layers;
  } probes[] = {
      {60, 16, 0}, {60, 17, 1},  {60, 18, 1},  {60, 82, 3},  {60, 85, 2},  {60, 86, 2},
      {60, 87, 1}, {60, 88, 1},  {60, 89, 0},  {13, 50, 0},  {14, 50, 1},  {16, 50, 2},
      {18, 50, 3}, {101, 50, 3}, {103, 50, 2}, {105, 50, 1}, {106, 50, 0},
  };
  Surface s(120, 100);
  DrawGlassCard(*s.canvas, RectF{20, 20, 80, 60}, 12, 150, kDefaultAccent, nullptr);
  for (const Probe& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    Argb c = s.At(p.x, p.y);
    EXPECT_NEAR(AlphaOf(c), Layered(0x16, p.layers), 1.5);
    if (p.layers > 0) {
      EXPECT_EQ(c & 0x00FFFFFF, 0u);  // black
    }
  }
}

TEST(GlassCardTest, TheBodyIsTheTintAndAFaintAccentOverTheShadow) {
  Surface s(120, 100);
  DrawGlassCard(*s.canvas, RectF{20, 20, 80, 60}, 12, 150, kDefaultAccent, nullptr);
  // Below the sheen: shadow, then 0x96080912, then the accent at 0x0A.
  double alpha = Layered(0x16, 3) / 255.0;
  double rgb[3] = {0, 0, 0};
  auto over = [&](Argb c) {
    double a = AlphaOf(c) / 255.0;
    const int channel[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
    for (int i = 0; i < 3; ++i) rgb[i] = channel[i] * a + rgb[i] * (1 - a);
    alpha = a + alpha * (1 - a);
  };
  over(0x96080912);
  over(platform::WithAlpha(kDefaultAccent, 0x0A));
  Argb body = s.At(60, 70);
  EXPECT_NEAR(AlphaOf(body), alpha * 255, 1.5);
  EXPECT_NEAR(RedOf(body), rgb[0] / alpha, 2);
  EXPECT_NEAR(GreenOf(body), rgb[1] / alpha, 2);
  EXPECT_NEAR(BlueOf(body), rgb[2] / alpha, 2);
  // The sheen fades out 46 pixels below the top.
  EXPECT_EQ(s.At(60, 66), body);
  EXPECT_NE(s.At(60, 64), body);
}

TEST(PrimaryButtonTest, TheGlowHasThreeRingsOfTheAccent) {
  // Button (30, 30, 100, 40): rings 9, 6 and 3 pixels out in alpha 0x1A,
  // 0x34 and 0x4E, each over the ones outside it.
  struct Probe {
    int y;
    double alpha;
  } probes[] = {
      {20, 0},
      {21, 0x1A},
      {23, 0x1A},
      {24, 0x1A + 0x34 * (1 - 0x1A / 255.0)},
      {26, 0x1A + 0x34 * (1 - 0x1A / 255.0)},
      {27, 255 * (1 - (1 - 0x1A / 255.0) * (1 - 0x34 / 255.0) * (1 - 0x4E / 255.0))},
  };
  Surface s(160, 100);
  DrawPrimaryButton(*s.canvas, RectF{30, 30, 100, 40}, kDefaultAccent, true, true, false, 10);
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.y);
    Argb c = s.At(80, p.y);
    EXPECT_NEAR(AlphaOf(c), p.alpha, 1.5);
    if (p.alpha > 0) {  // premultiplied storage rounds faint colours
      EXPECT_NEAR(RedOf(c), RedOf(kDefaultAccent), 6);
      EXPECT_NEAR(GreenOf(c), GreenOf(kDefaultAccent), 6);
      EXPECT_NEAR(BlueOf(c), BlueOf(kDefaultAccent), 6);
    }
  }
}

TEST(PrimaryButtonTest, GlowBodyAndPressedShift) {
  const RectF r{30, 30, 100, 40};
  auto draw = [&](bool enabled, bool hovered, bool pressed) {
    auto s = std::make_unique<Surface>(160, 100);
    DrawPrimaryButton(*s->canvas, r, kDefaultAccent, enabled, hovered, pressed, 10);
    s->canvas->Flush();
    return s;
  };
  auto idle = draw(true, false, false);
  auto hover = draw(true, true, false);
  auto disabledHover = draw(false, true, false);
  EXPECT_EQ(idle->AlphaAt(80, 25), 0);
  EXPECT_GT(hover->AlphaAt(80, 25), 0);  // glow around a hovered button
  EXPECT_EQ(disabledHover->AlphaAt(80, 25), 0);

  // Body colours: the gradient from the top blend to the bottom blend.
  Argb top = idle->At(80, 31);
  Argb wantTop = BlendColor(kDefaultAccent, 255, 255, 255, 0.12f, 0xFF);
  EXPECT_NEAR(RedOf(top), RedOf(wantTop), 12);
  EXPECT_NEAR(BlueOf(top), BlueOf(wantTop), 12);
  Argb bottom = idle->At(80, 68);
  Argb wantBottom = BlendColor(kDefaultAccent, 10, 11, 20, 0.35f, 0xFF);
  EXPECT_NEAR(RedOf(bottom), RedOf(wantBottom), 12);
  Argb grey = disabledHover->At(80, 50);
  EXPECT_NEAR(RedOf(grey), 0x46, 8);
  EXPECT_NEAR(BlueOf(grey) - RedOf(grey), 16, 2);  // 0x50/0x60 down to 0x3C/0x4C

  // Pressed: the same drawing one pixel lower; an enabled pressed button
  // glows even when the pointer has left it.
  auto disabled = draw(false, false, false);
  auto disabledPressed = draw(false, false, true);
  EXPECT_GT(disabled->AlphaAt(80, 29), 0);  // the outline above the top edge
  EXPECT_EQ(disabledPressed->AlphaAt(80, 29), 0);
  EXPECT_EQ(disabledPressed->At(80, 51), disabled->At(80, 50));
  EXPECT_EQ(disabledPressed->At(80, 70), disabled->At(80, 69));
  EXPECT_GT(draw(true, false, true)->AlphaAt(80, 25), 0);
}

TEST(SecondaryButtonTest, FillFollowsTheState) {
  struct Case {
    bool enabled, hovered;
    Argb fill;
  } cases[] = {{true, true, 0x3C40D678}, {true, false, 0x1CFFFFFF}, {false, true, 0x1CFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enabled << c.hovered);
    Surface s(80, 80);
    DrawSecondaryButton(*s.canvas, RectF{10, 10, 52, 60}, Palette::Green, c.enabled, c.hovered,
                        false, 8);
    Argb middle = s.At(36, 40);
    EXPECT_NEAR(AlphaOf(middle), AlphaOf(c.fill), 1);
    EXPECT_NEAR(GreenOf(middle), GreenOf(c.fill), 3);
    EXPECT_NEAR(RedOf(middle), RedOf(c.fill), 3);
    // The outline is brighter than the fill only when lit.
    int edge = s.AlphaAt(36, 10);
    EXPECT_GT(edge, AlphaOf(c.fill));
  }
}

TEST(ToggleTest, KnobSitsRightWhenOnAndLeftWhenOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    Surface s(60, 30);
    DrawToggle(*s.canvas, RectF{5, 5, 44, 22}, kDefaultAccent, on, false);
    // Knob diameter 16 at y 8: its centre is 8 pixels in from the track's end.
    Argb left = s.At(5 + 3 + 8, 16);
    Argb right = s.At(49 - 3 - 8, 16);
    Argb knob = on ? right : left;
    Argb track = on ? left : right;
    EXPECT_EQ(knob, 0xFFFFFFFFu);
    if (on) {
      EXPECT_EQ(track, kDefaultAccent);
    } else {
      EXPECT_NEAR(AlphaOf(track), 0x37, 1);
    }
  }
  Surface hovered(60, 30);
  DrawToggle(*hovered.canvas, RectF{5, 5, 44, 22}, kDefaultAccent, false, true);
  EXPECT_NEAR(hovered.AlphaAt(38, 16), 0x50, 1);
}

Bitmap Icon(std::string_view name) {
  Surface s(40, 40);
  DrawSocialIcon(*s.canvas, name, RectF{4, 4, 32, 32}, 0xFFFFFFFF);
  s.canvas->Flush();
  return s.bitmap;
}

TEST(SocialIconTest, NamesIgnoreCaseAndUnknownNamesDrawTheGlobe) {
  EXPECT_TRUE(SamePixels(Icon("Instagram"), Icon("instagram")));
  EXPECT_TRUE(SamePixels(Icon("INSTAGRAM"), Icon("instagram")));
  EXPECT_TRUE(SamePixels(Icon("Website"), Icon("anything else")));
  Surface globe(40, 40);
  DrawGlyph(*globe.canvas, U'\uE774', RectF{4, 4, 32, 32}, 15, 0xFFFFFFFF);
  globe.canvas->Flush();
  EXPECT_TRUE(SamePixels(Icon("Website"), globe.bitmap));

  const char* names[] = {"discord", "instagram", "tiktok", "facebook", "youtube", "website"};
  std::vector<Bitmap> icons;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Bitmap b = Icon(name);
    Extent e = InkExtent(b, 40);
    ASSERT_FALSE(e.empty());
    EXPECT_GE(e.left, 4);
    EXPECT_LE(e.right, 35);
    EXPECT_NEAR((e.left + e.right) / 2.0, 20, 5);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, 20, 5);
    for (const Bitmap& other : icons) EXPECT_FALSE(SamePixels(b, other));
    icons.push_back(std::move(b));
  }
}

TEST(TextBoxTest, TooLongTextEndsInAnEllipsisInsideTheBox) {
  Surface s(220, 40);
  const RectF box{10, 5, 150, 30};
  DrawTextBox(*s.canvas, "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH", box, 16, FontStyle::kBold,
              0xFFFFFFFF, TextAlign::kNear, TextAlign::kCenter);
  s.canvas->Flush();
  Extent all = InkExtent(s.bitmap, 40);
  ASSERT_FALSE(all.empty());
  EXPECT_GE(all.left, 10);
  EXPECT_LE(all.right, 159);
  EXPECT_GT(all.right, 140);  // the line runs up to the end of the box
  EXPECT_GE(all.top, 5);
  EXPECT_LE(all.bottom, 34);
  // The last few columns hold the ellipsis: dots near the baseline, far
  // below the top of the capital letters before it.
  Extent tail = InkExtent(s.bitmap, 40, all.right - 8, all.right);
  EXPECT_GT(tail.top, all.top + (all.bottom - all.top) / 2);
  EXPECT_NEAR(tail.bottom, all.bottom, 1);
}

TEST(TextBoxTest, ShortTextIsNotTrimmed) {
  Surface s(220, 40);
  DrawTextBox(*s.canvas, "HHH", RectF{10, 5, 150, 30}, 16, FontStyle::kBold, 0xFFFFFFFF,
              TextAlign::kFar, TextAlign::kCenter);
  s.canvas->Flush();
  Extent all = InkExtent(s.bitmap, 40);
  ASSERT_FALSE(all.empty());
  Extent tail = InkExtent(s.bitmap, 40, all.right - 3, all.right);
  EXPECT_LE(tail.top, all.top + 1);  // ends in a full-height letter
  EXPECT_NEAR(all.right, 159, 3);
}

TEST(SavePngTest, WritesAFileOrReportsFailure) {
  testing::ScopedTempDir dir;
  Surface s(16, 16);
  FillRoundedRect(*s.canvas, RectF{0, 0, 16, 16}, 4, 0xFF40D678);
  s.canvas->Flush();
  const std::string path = dir.Native("shot.png");
  ASSERT_TRUE(SavePng(s.bitmap, path));
  Bitmap back;
  std::string error;
  ASSERT_TRUE(platform::DecodeImageFile(path, &back, &error)) << error;
  EXPECT_EQ(back.GetPixel(8, 8), 0xFF40D678u);
  EXPECT_FALSE(SavePng(s.bitmap, dir.Native("missing/shot.png")));
  EXPECT_FALSE(SavePng(Bitmap(), dir.Native("empty.png")));
}

}  // namespace
}  // namespace miren
