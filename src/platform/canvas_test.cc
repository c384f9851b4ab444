#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/unicode.h"
#include "platform/icon_glyphs.h"
#include "platform/icon_shapes.h"

namespace miren::platform {
namespace {

// The smallest rectangle holding every pixel with alpha above `threshold`;
// width 0 when there is none.
struct Extent {
  // right and bottom are inclusive, hence the + 1 in width(). The defaults give -1 - 0 + 1 = 0.
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
};

Extent InkExtent(const Bitmap& b, int threshold = 0) {
  // The edges start inverted, left and top past the far side and right and bottom at -1, so the
  // first pixel found sets all four.
  Extent e{b.width(), b.height(), -1, -1};
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (AlphaOf(b.GetPixel(x, y)) > threshold) {
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
      }
    }
  }
  // Without ink the inverted edges would give a negative width, so the default extent is returned
  // instead.
  if (e.right < 0) return Extent{};
  return e;
}

// Members are destroyed in reverse order, so the canvas goes before the bitmap it draws into.
// Swapping the two would let a canvas write its last drawing into a bitmap already gone.
struct Drawn {
  Bitmap bitmap;
  std::unique_ptr<Canvas> canvas;
};

Drawn MakeCanvas(int w, int h, PixelFormat format = PixelFormat::kPremultipliedArgb) {
  Drawn d;
  d.bitmap = Bitmap(w, h, format);
  d.canvas = CreateBitmapCanvas(&d.bitmap);
  // Smoothing with half offsets makes whole coordinates fall on pixel edges, so shapes at whole
  // coordinates cover whole pixels. Tests that need another mode override these afterwards.
  d.canvas->SetSmoothingMode(SmoothingMode::kAntiAlias);
  d.canvas->SetPixelOffsetMode(PixelOffsetMode::kHalf);
  return d;
}

TEST(CanvasTest, SolidRectangleCoversExactlyItsPixels) {
  for (PixelFormat format : {PixelFormat::kArgb, PixelFormat::kPremultipliedArgb}) {
    SCOPED_TRACE(static_cast<int>(format));
    Drawn d = MakeCanvas(10, 10, format);
    // Covers columns 2 to 5 and rows 3 to 7. The three probes expected to be 0 lie one pixel to
    // the left, to the right and below.
    d.canvas->FillRectangle(Brush::Solid(0x80FF0000), RectF{2, 3, 4, 5});
    d.canvas->Flush();
    Argb inside = d.bitmap.GetPixel(2, 3);
    EXPECT_EQ(AlphaOf(inside), 0x80);
    // The colour may pass through premultiplied bytes and back, so it may be off by one; the alpha
    // must be exact.
    EXPECT_NEAR(RedOf(inside), 0xFF, 1);
    EXPECT_EQ(d.bitmap.GetPixel(5, 7), inside);
    EXPECT_EQ(d.bitmap.GetPixel(1, 3), 0u);
    EXPECT_EQ(d.bitmap.GetPixel(6, 3), 0u);
    EXPECT_EQ(d.bitmap.GetPixel(2, 8), 0u);
  }
}

TEST(CanvasTest, WholeCoordinatePixelOffsetShiftsByHalfAPixel) {
  Drawn d = MakeCanvas(8, 8);
  d.canvas->SetPixelOffsetMode(PixelOffsetMode::kNone);
  // Without smoothing a pixel is painted fully or not at all, so a span of 3 units gives three
  // columns wherever the half-pixel shift puts them. Only the width is checked, not the position.
  d.canvas->SetSmoothingMode(SmoothingMode::kNone);
  d.canvas->FillRectangle(Brush::Solid(0xFF00FF00), RectF{2, 2, 3, 3});
  d.canvas->Flush();
  EXPECT_EQ(InkExtent(d.bitmap).width(), 3);
}

TEST(CanvasTest, LinearGradientRunsBetweenItsPointsAndPadsBeyond) {
  Drawn d = MakeCanvas(100, 4);
  d.canvas->FillRectangle(Brush::LinearGradient({20, 0}, {80, 0}, 0xFF000000, 0xFFFFFFFF),
                          RectF{0, 0, 100, 4});
  d.canvas->Flush();
  // Columns 5 and 95 lie before the start at 20 and after the end at 80, so they must hold the
  // pure end colours.
  EXPECT_EQ(d.bitmap.GetPixel(5, 1), 0xFF000000u);
  EXPECT_EQ(d.bitmap.GetPixel(95, 1), 0xFFFFFFFFu);
  // The centre of column 50 is at 50.5, which is 30.5 / 60 of the way and gives a red of about
  // 130, within 6 of 0x80.
  EXPECT_NEAR(RedOf(d.bitmap.GetPixel(50, 1)), 0x80, 6);
}

TEST(CanvasTest, RadialGradientIsBrightAtCentreAndEmptyOutsideTheEllipse) {
  Drawn d = MakeCanvas(60, 40);
  RectF ellipse{0, 0, 60, 40};
  // Both colours are white and differ only in alpha, so alpha alone shows the falloff.
  d.canvas->FillRectangle(Brush::RadialGradient(ellipse, 0xFFFFFFFF, 0x00FFFFFF), ellipse);
  d.canvas->Flush();
  EXPECT_GT(AlphaOf(d.bitmap.GetPixel(30, 20)), 0xF0);
  // The centre of column 55 is 25.5 / 30 = 0.85 of the way to the edge, which leaves an alpha of
  // about 38, below 0x40.
  EXPECT_LT(AlphaOf(d.bitmap.GetPixel(55, 20)), 0x40);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(1, 1)), 0);  // a corner, outside the ellipse
}

TEST(CanvasTest, EllipticalArcsFollowTrueAngles) {
  // A quarter arc of a wide ellipse from 0 to 90 degrees closed through the
  // centre covers the lower right quadrant only.
  Drawn d = MakeCanvas(80, 40);
  Path path;
  // The line ends at (80, 20), where the arc starts at 0 degrees. The arc runs down to (40, 40),
  // and closing the figure returns to the centre.
  path.AddLine({40, 20}, {80, 20});
  path.AddArc(RectF{0, 0, 80, 40}, 0, 90);
  path.CloseFigure();
  d.canvas->FillPath(Brush::Solid(0xFF0000FF), path);
  d.canvas->Flush();
  // The probes lie in the lower right, lower left and upper right quadrants. Angles grow clockwise
  // because y points down.
  EXPECT_GT(AlphaOf(d.bitmap.GetPixel(55, 26)), 0);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(25, 26)), 0);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(55, 14)), 0);
}

TEST(CanvasTest, ArcSweepDirectionAndFullTurns) {
  // Draws one figure in white on a fresh canvas. The bitmap is copied out after Flush, so it stays
  // usable once the canvas is gone.
  auto fill = [](auto addFigure) {
    Drawn d = MakeCanvas(40, 40);
    Path path;
    addFigure(path);
    d.canvas->FillPath(Brush::Solid(0xFFFFFFFF), path);
    d.canvas->Flush();
    return d.bitmap;
  };
  const RectF bounds{5, 5, 30, 30};
  Bitmap ellipse = fill([&](Path& p) { p.AddEllipse(bounds); });
  // A full turn must give the same ellipse whatever its starting angle and direction.
  Bitmap backwards = fill([&](Path& p) { p.AddArc(bounds, 90, -360); });
  // The bitmaps are 40 x 40, so 1600 words are compared, and they must match exactly, smoothed
  // edges included.
  EXPECT_TRUE(std::equal(ellipse.data(), ellipse.data() + 1600, backwards.data()));
  // Counter-clockwise from 0 to -90 degrees closed through the centre: the
  // upper right quadrant.
  Bitmap quarter = fill([&](Path& p) {
    // From the centre to (35, 20), the point of the circle at 0 degrees, so the arc continues
    // without a gap.
    p.AddLine({20, 20}, {35, 20});
    p.AddArc(bounds, 0, -90);
    p.CloseFigure();
  });
  // Upper right is filled; lower right, where a positive sweep would go, and upper left stay
  // empty.
  EXPECT_GT(AlphaOf(quarter.GetPixel(28, 12)), 0);
  EXPECT_EQ(AlphaOf(quarter.GetPixel(28, 28)), 0);
  EXPECT_EQ(AlphaOf(quarter.GetPixel(12, 12)), 0);
}

TEST(CanvasTest, ClipLimitsDrawingUntilRemoved) {
  Drawn d = MakeCanvas(20, 20);
  Path clip;
  clip.AddRectangle(RectF{0, 0, 10, 20});
  // The clip covers the left half only, so the red band is cut at x = 10 although its rectangle
  // spans the full width.
  d.canvas->SetClip(clip);
  d.canvas->FillRectangle(Brush::Solid(0xFFFF0000), RectF{0, 0, 20, 10});
  d.canvas->ResetClip();
  d.canvas->FillRectangle(Brush::Solid(0xFF0000FF), RectF{0, 10, 20, 10});
  d.canvas->Flush();
  EXPECT_EQ(d.bitmap.GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(d.bitmap.GetPixel(15, 5), 0u);
  // Right of the old clip: blue here shows that ResetClip took effect.
  EXPECT_EQ(d.bitmap.GetPixel(15, 15), 0xFF0000FFu);
}

TEST(CanvasTest, PenOutlineStaysOnTheEdge) {
  Drawn d = MakeCanvas(20, 20);
  d.canvas->DrawRectangle(Pen{0xFFFFFFFF, 2}, RectF{4, 4, 12, 12});
  d.canvas->Flush();
  // A pen 2 wide is centred on the outline, so the left edge at x = 4 covers x 3..5 and column 4
  // is fully opaque. The next two probes are the untouched middle and a point outside.
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(4, 10)), 0xFF);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(10, 10)), 0);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(1, 10)), 0);
}

TEST(CanvasTest, AnArcAfterAClosedFigureStartsAFigureOfItsOwn) {
  // Two ellipses and a rectangle followed by a rounded corner, all outlined:
  // nothing may join one figure to the next.
  Drawn d = MakeCanvas(80, 40);
  Path path;
  path.AddEllipse(RectF{5, 5, 10, 10});
  path.AddEllipse(RectF{55, 5, 10, 10});
  path.AddRectangle(RectF{5, 25, 10, 10});
  // Runs from (55, 30) to (60, 25) without a line before it, so the path has to begin a new figure
  // at the arc's own start.
  path.AddArc(RectF{55, 25, 10, 10}, 180, 90);
  d.canvas->DrawPath(Pen{0xFFFFFFFF, 2}, path);
  d.canvas->Flush();
  EXPECT_GT(AlphaOf(d.bitmap.GetPixel(60, 5)), 0);  // the second ellipse is drawn
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(35, 10)), 0);
  // A stray line from the rectangle's corner (5, 25) to the arc's start (55, 30) would cross x =
  // 35 at y = 28. The other two probes watch the gaps between the remaining figures in the same
  // way.
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(35, 28)), 0);
  EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(35, 18)), 0);
}

TEST(PathTest, AResetPathStartsAFreshFigure) {
  Path path;
  path.AddArc(RectF{0, 0, 10, 10}, 180, 90);  // leaves its figure open
  // Reset has to forget the open figure as well as the elements. Otherwise the next line would be
  // joined to it and no kMoveTo would be stored.
  path.Reset();
  path.AddLine(PointF{1, 2}, PointF{3, 4});
  ASSERT_EQ(path.elements().size(), 2u);
  EXPECT_EQ(path.elements()[0].op, Path::Op::kMoveTo);
  // The same check with an ellipse, whose first element must be its arc, with no move or
  // connecting line left over.
  path.AddArc(RectF{0, 0, 10, 10}, 0, 90);
  path.Reset();
  path.AddEllipse(RectF{0, 0, 10, 10});
  ASSERT_EQ(path.elements().size(), 2u);  // the ellipse and its close, nothing before
  EXPECT_EQ(path.elements()[0].op, Path::Op::kArc);
}

TEST(CanvasTest, OverlappingFiguresFillAndClipByAlternation) {
  // A ring: two concentric ellipses in one path leave the inner one open,
  // in a fill and in a clip alike.
  Path ring;
  ring.AddEllipse(RectF{0, 0, 40, 40});
  ring.AddEllipse(RectF{10, 10, 20, 20});
  Drawn filled = MakeCanvas(40, 40);
  filled.canvas->FillPath(Brush::Solid(0xFFFFFFFF), ring);
  filled.canvas->Flush();
  // The centre lies inside both ellipses and so counts twice, which leaves it empty; (5, 20) lies
  // inside the outer one only.
  EXPECT_EQ(AlphaOf(filled.bitmap.GetPixel(20, 20)), 0);
  EXPECT_EQ(AlphaOf(filled.bitmap.GetPixel(5, 20)), 255);

  Drawn clipped = MakeCanvas(40, 40);
  clipped.canvas->SetClip(ring);
  // The fill covers the whole canvas, so the hole can come only from the clip.
  clipped.canvas->FillRectangle(Brush::Solid(0xFFFFFFFF), RectF{0, 0, 40, 40});
  clipped.canvas->Flush();
  EXPECT_EQ(AlphaOf(clipped.bitmap.GetPixel(20, 20)), 0);
  EXPECT_EQ(AlphaOf(clipped.bitmap.GetPixel(5, 20)), 255);
}

// Four pixels of four different colours, so a probe tells which source pixel landed under it.
Bitmap Checker2x2() {
  Bitmap b(2, 2, PixelFormat::kArgb);
  b.SetPixel(0, 0, 0xFFFF0000);
  b.SetPixel(1, 0, 0xFF00FF00);
  b.SetPixel(0, 1, 0xFF0000FF);
  b.SetPixel(1, 1, 0xFFFFFFFF);
  return b;
}

TEST(CanvasTest, BitmapDrawingScalesCutsAndMirrors) {
  Bitmap source = Checker2x2();
  // Each source is 2 units wide or less and is stretched to 20 pixels, so the probes at columns 2
  // and 17 fall in the left and right half of the destination. An expected 0 means that half stays
  // unpainted. The cases with a source partly outside check that the inside part keeps its scale
  // and place and is not stretched over the whole destination.
  struct Case {
    const char* name;
    RectF src;
    bool mirror;
    Argb topLeft, topRight;
  } cases[] = {
      {"whole", {0, 0, 2, 2}, false, 0xFFFF0000, 0xFF00FF00},
      {"mirrored", {0, 0, 2, 2}, true, 0xFF00FF00, 0xFFFF0000},
      {"right column", {1, 0, 1, 2}, false, 0xFF00FF00, 0xFF00FF00},
      // Only the part of the source inside the bitmap is drawn, onto the
      // part of the destination it maps to.
      {"starting left of the bitmap", {-1, 0, 2, 2}, false, 0, 0xFFFF0000},
      {"reaching past the right edge", {1, 0, 2, 2}, false, 0xFF00FF00, 0},
      {"mirrored, starting left of it", {-1, 0, 2, 2}, true, 0xFFFF0000, 0},
      {"wholly outside", {5, -7, 2, 2}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d = MakeCanvas(20, 20);
    // Nearest neighbour keeps the source colours unblended, so they can be compared exactly.
    d.canvas->SetInterpolationMode(InterpolationMode::kNearestNeighbor);
    d.canvas->DrawBitmap(source, RectF{0, 0, 20, 20}, c.src,
                         BitmapDrawOptions{WrapMode::kClamp, c.mirror});
    d.canvas->Flush();
    EXPECT_EQ(d.bitmap.GetPixel(2, 2), c.topLeft);
    EXPECT_EQ(d.bitmap.GetPixel(17, 2), c.topRight);
    // Checked in every case: even a source wholly outside the bitmap draws nothing without
    // counting as a failure.
    EXPECT_EQ(d.canvas->lastStatus(), CanvasStatus::kOk);
  }
}

TEST(CanvasTest, TileFlipKeepsEdgesOpaqueWhenScalingUp) {
  Bitmap source(4, 4, PixelFormat::kPremultipliedArgb);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.SetPixel(x, y, 0xFF336699);
  for (WrapMode wrap : {WrapMode::kClamp, WrapMode::kTileFlipXY}) {
    SCOPED_TRACE(static_cast<int>(wrap));
    Drawn d = MakeCanvas(100, 100);
    // Enlarged 25 times, the centre of the first pixel maps to 0.02 in the source, so bicubic
    // sampling reaches past the bitmap's edge. If transparent pixels were mixed in there, the
    // border would lose alpha.
    d.canvas->SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
    d.canvas->DrawBitmap(source, RectF{0, 0, 100, 100}, RectF{0, 0, 4, 4},
                         BitmapDrawOptions{wrap, false});
    d.canvas->Flush();
    // The top left corner and a point on the right edge are the pixels that would fade first.
    EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(0, 0)), 0xFF);
    EXPECT_EQ(AlphaOf(d.bitmap.GetPixel(99, 50)), 0xFF);
  }
}

TEST(CanvasTest, HighQualityEnlargingBlendsNeighbouringPixels) {
  // Two flat halves enlarged 14 times, as the glass-card blur enlarges its
  // 78 x 50 copy: the seam must become a ramp, not stay a hard edge.
  Bitmap source(8, 4, PixelFormat::kPremultipliedArgb);
  // Columns 0 to 3 are red and 4 to 7 blue, which puts the seam at x = 56 in the enlarged image.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) source.SetPixel(x, y, x < 4 ? 0xFFFF0000 : 0xFF0000FF);
  Drawn d = MakeCanvas(112, 56);
  d.canvas->SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
  d.canvas->SetPixelOffsetMode(PixelOffsetMode::kHalf);
  d.canvas->DrawBitmap(source, RectF{0, 0, 112, 56});
  d.canvas->Flush();
  // Counts columns holding clear amounts of both red and blue. A hard edge gives none; one source
  // pixel becomes 14 columns, so a ramp across the seam gives at least 8. The rows are alike, so
  // one row is enough.
  int mixed = 0;
  for (int x = 0; x < 112; ++x) {
    Argb c = d.bitmap.GetPixel(x, 28);
    if (RedOf(c) > 16 && BlueOf(c) > 16) ++mixed;
  }
  EXPECT_GE(mixed, 8);
}

TEST(CanvasTest, BitmapArgumentsThatFailOrDrawNothing) {
  Bitmap source(2, 2, PixelFormat::kPremultipliedArgb);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) source.SetPixel(x, y, 0xFFFF0000);
  const struct {
    const char* name;
    bool emptyBitmap;
    RectF destination;
    RectF source;
    CanvasStatus status;
  } cases[] = {
      {"empty bitmap", true, {0, 0, 10, 10}, {0, 0, 2, 2}, CanvasStatus::kInvalidParameter},
      {"destination not a number",
       false,
       {0, 0, NAN, 10},
       {0, 0, 2, 2},
       CanvasStatus::kInvalidParameter},
      {"destination too far",
       false,
       {2e7f, 0, 10, 10},
       {0, 0, 2, 2},
       CanvasStatus::kInvalidParameter},
      {"source without width",
       false,
       {0, 0, 10, 10},
       {0, 0, 0, 2},
       CanvasStatus::kInvalidParameter},
      {"source turned over", false, {0, 0, 10, 10}, {0, 0, 2, -2}, CanvasStatus::kInvalidParameter},
      {"destination without height", false, {0, 0, 10, 0}, {0, 0, 2, 2}, CanvasStatus::kOk},
      {"source beside the bitmap", false, {0, 0, 10, 10}, {2, 0, 2, 2}, CanvasStatus::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d = MakeCanvas(10, 10);
    d.canvas->DrawBitmap(c.emptyBitmap ? Bitmap() : source, c.destination, c.source);
    d.canvas->Flush();
    EXPECT_EQ(d.canvas->lastStatus(), c.status);
    EXPECT_EQ(d.bitmap.GetPixel(5, 5), 0u) << "nothing drawn";
  }
}

TEST(CanvasTest, FailedCallIsRecordedAndDrawingGoesOn) {
  Drawn d = MakeCanvas(10, 10);
  // An empty bitmap cannot be drawn, and the call must report that through the status alone.
  d.canvas->DrawBitmap(Bitmap(), RectF{0, 0, 10, 10});
  EXPECT_EQ(d.canvas->lastStatus(), CanvasStatus::kInvalidParameter);
  // A coordinate that is not a number and a gradient whose two points coincide. Their status is
  // not checked, only that they do not stop the drawing that follows.
  d.canvas->FillRectangle(Brush::Solid(0xFFFFFFFF), RectF{0, 0, NAN, 4});
  d.canvas->FillRectangle(Brush::LinearGradient({1, 1}, {1, 1}, 0xFF000000, 0xFFFFFFFF),
                          RectF{0, 0, 4, 4});
  d.canvas->FillRectangle(Brush::Solid(0xFF00FF00), RectF{0, 0, 10, 10});
  d.canvas->Flush();
  // The last fill covers the whole canvas, so green here proves that it ran normally after the bad
  // calls.
  EXPECT_EQ(d.bitmap.GetPixel(5, 5), 0xFF00FF00u);
}

TEST(CanvasTest, NoCanvasForAnEmptyBitmap) {
  Bitmap empty;
  EXPECT_EQ(CreateBitmapCanvas(&empty), nullptr);
  // A null target gives no canvas either, just like the empty bitmap above.
  EXPECT_EQ(CreateBitmapCanvas(nullptr), nullptr);
}

TEST(CanvasTest, ScaleBitmapKeepsAFlatColour) {
  Bitmap source(300, 200, PixelFormat::kArgb);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) source.SetPixel(x, y, 0xFF4080C0);
  // The sides shrink by different factors, 300 to 64 and 200 to 64, which a flat colour hides, so
  // only colour, size and format are checked.
  Bitmap scaled = ScaleBitmap(source, 64, 64, PixelFormat::kPremultipliedArgb);
  ASSERT_EQ(scaled.width(), 64);
  ASSERT_EQ(scaled.height(), 64);
  EXPECT_EQ(scaled.format(), PixelFormat::kPremultipliedArgb);
  // Both corners and the middle: the corners would show an edge that fades when the scaler reads
  // past the source.
  for (int p : {0, 31, 63}) {
    SCOPED_TRACE(p);
    Argb c = scaled.GetPixel(p, p);
    EXPECT_EQ(AlphaOf(c), 0xFF);
    EXPECT_NEAR(RedOf(c), 0x40, 2);
    EXPECT_NEAR(BlueOf(c), 0xC0, 2);
  }
  // Into straight alpha, with a translucent source.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) source.SetPixel(x, y, 0x804080C0);
  Bitmap straight = ScaleBitmap(source, 64, 64, PixelFormat::kArgb);
  ASSERT_EQ(straight.width(), 64);
  EXPECT_EQ(straight.format(), PixelFormat::kArgb);
  Argb c = straight.GetPixel(31, 31);
  // Alpha must survive exactly. Colour may lose a little by passing through premultiplied bytes:
  // at alpha 0x80, 192 becomes 96 and returns as 191, which the tolerance of 2 absorbs.
  EXPECT_EQ(AlphaOf(c), 0x80);
  EXPECT_NEAR(RedOf(c), 0x40, 2);
  EXPECT_NEAR(BlueOf(c), 0xC0, 2);
  // An invalid target size and an empty source both end in an empty bitmap.
  EXPECT_TRUE(ScaleBitmap(source, 0, 64, PixelFormat::kArgb).empty());
  EXPECT_TRUE(ScaleBitmap(Bitmap(), 64, 64, PixelFormat::kArgb).empty());
}

TextFormat OneLine(TextAlign h, TextAlign v,
                   TextTrimming trimming = TextTrimming::kEllipsisCharacter) {
  // Fields are set by position: horizontal, vertical, trimming, wrap. A new field placed between
  // them in TextFormat would shift these values.
  return TextFormat{h, v, trimming, false};
}

TEST(CanvasTest, TextIsPlacedByItsAlignment) {
  struct Case {
    TextAlign h;
    TextAlign v;
  } cases[] = {{TextAlign::kNear, TextAlign::kNear},
               {TextAlign::kCenter, TextAlign::kCenter},
               {TextAlign::kFar, TextAlign::kFar},
               {TextAlign::kNear, TextAlign::kFar},
               {TextAlign::kFar, TextAlign::kNear}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.h) << "/" << static_cast<int>(c.v));
    Drawn d = MakeCanvas(200, 60);
    RectF box{10, 5, 180, 50};
    d.canvas->DrawText("Mi", box, Font{"Segoe UI", 16, FontStyle::kBold}, 0xFFFFFFFF,
                       OneLine(c.h, c.v));
    d.canvas->Flush();
    // The threshold of 40 ignores the faint fringe that smoothing leaves around the glyphs.
    Extent e = InkExtent(d.bitmap, 40);
    ASSERT_GT(e.width(), 0);
    // The box spans x 10..190 and y 5..55, so its last column is 189 and its last row 54. Each
    // room is the gap between the ink and one side of the box.
    int leftRoom = e.left - 10, rightRoom = 189 - e.right;
    int topRoom = e.top - 5, bottomRoom = 54 - e.bottom;
    // Text at one side must leave a small gap there and a large one opposite, so text placed at
    // the wrong side or centred fails at least one of the two checks.
    switch (c.h) {
      case TextAlign::kNear:
        EXPECT_LT(leftRoom, 6);
        EXPECT_GT(rightRoom, 100);
        break;
      case TextAlign::kCenter:
        EXPECT_NEAR(leftRoom, rightRoom, 6);
        break;
      case TextAlign::kFar:
        EXPECT_LT(rightRoom, 6);
        EXPECT_GT(leftRoom, 100);
        break;
    }
    switch (c.v) {
      case TextAlign::kNear:
        // The vertical limits are wider than the horizontal ones, because a line is taller than
        // the ink of its letters.
        EXPECT_LT(topRoom, 10);
        EXPECT_GT(bottomRoom, 20);
        break;
      case TextAlign::kCenter:
        EXPECT_NEAR(topRoom, bottomRoom, 8);
        break;
      case TextAlign::kFar:
        EXPECT_LT(bottomRoom, 10);
        EXPECT_GT(topRoom, 20);
        break;
    }
  }
}

TEST(CanvasTest, LongTextStaysInsideItsBoxOnOneLine) {
  const std::string text = "A very long line of text that cannot possibly fit into this box";
  // The text is far wider than the box, so each mode has to cut it; they differ only in how the
  // end looks.
  for (TextTrimming trimming :
       {TextTrimming::kNone, TextTrimming::kEllipsisCharacter, TextTrimming::kEllipsisWord}) {
    SCOPED_TRACE(static_cast<int>(trimming));
    Drawn d = MakeCanvas(200, 60);
    d.canvas->DrawText(text, RectF{20, 10, 120, 40}, Font{"Segoe UI", 14, FontStyle::kRegular},
                       0xFFFFFFFF, OneLine(TextAlign::kNear, TextAlign::kCenter, trimming));
    d.canvas->Flush();
    // No threshold here: even the faintest pixel outside the box fails the test.
    Extent e = InkExtent(d.bitmap);
    ASSERT_GT(e.width(), 0);
    EXPECT_GE(e.left, 20);
    // The box spans x 20..140 and y 10..50, so 139 and 49 are the last column and row that may
    // hold ink.
    EXPECT_LE(e.right, 139);
    EXPECT_GE(e.top, 10);
    EXPECT_LE(e.bottom, 49);
    EXPECT_LT(e.bottom - e.top, 22);  // one line of 14-pixel text
  }
}

TEST(CanvasTest, MeasuredWidthIsTheInkOfTheDrawnLine) {
  const Font font{"Segoe UI", 14, FontStyle::kRegular};
  struct Case {
    const char* text;
  } cases[] = {{"1023.3 / 1024.0 MB"}, {"File 12345 / 49402"}, {"W"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Drawn d = MakeCanvas(300, 40);
    const float width = d.canvas->MeasureTextWidth(c.text, font);
    d.canvas->DrawText(c.text, RectF{10, 5, 280, 30}, font, 0xFFFFFFFF,
                       OneLine(TextAlign::kNear, TextAlign::kCenter, TextTrimming::kNone));
    d.canvas->Flush();
    const Extent e = InkExtent(d.bitmap);
    // The ink lies within the measured advance, give or take side bearings.
    EXPECT_GE(e.left, 9);
    EXPECT_LE(e.right, 10 + width + 1);
    EXPECT_GE(e.right, 10 + width - 4);
  }
  Drawn d = MakeCanvas(10, 10);
  EXPECT_EQ(d.canvas->MeasureTextWidth("", font), 0);
  EXPECT_LT(d.canvas->MeasureTextWidth("iii", font), d.canvas->MeasureTextWidth("WWW", font));
  EXPECT_EQ(d.canvas->MeasureTextWidth("x", Font{"Segoe UI", -1, FontStyle::kRegular}), 0);
  EXPECT_EQ(d.canvas->lastStatus(), CanvasStatus::kInvalidParameter);
}

TEST(CanvasTest, WrappedTextTakesSeveralLinesInsideItsBox) {
  Drawn d = MakeCanvas(200, 80);
  // At 150 pixels wide the sentence needs more than one line, and the box is 40 high, so wrapping
  // and the limit on height are tested together.
  d.canvas->DrawText(
      "cannot open the manifest of the patch server, please try again later", RectF{10, 5, 150, 40},
      Font{"Segoe UI", 14, FontStyle::kRegular}, 0xFFFFFFFF,
      TextFormat{TextAlign::kNear, TextAlign::kCenter, TextTrimming::kEllipsisWord, true});
  d.canvas->Flush();
  Extent e = InkExtent(d.bitmap);
  ASSERT_GT(e.width(), 0);
  EXPECT_GE(e.top, 5);
  EXPECT_LE(e.bottom, 44);
  // The same 22 pixels that bound a single line in the test before, here as the lower limit.
  EXPECT_GT(e.bottom - e.top, 22);  // more than one line
  EXPECT_LE(e.right, 159);
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  // Reads as many words from b as a holds, so b must not be smaller. Raw words are compared, so
  // both bitmaps should share size and format too; the callers draw both sides with the same
  // helper.
  return std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
}

TEST(CanvasTest, WordTrimmingDependsOnlyOnTheWordsThatFit) {
  // Whatever follows the words that fit, the box shows the same words and
  // the ellipsis.
  auto draw = [](const std::string& text, TextTrimming trimming = TextTrimming::kEllipsisWord) {
    Drawn d = MakeCanvas(200, 60);
    d.canvas->DrawText(text, RectF{10, 5, 150, 40}, Font{"Segoe UI", 14, FontStyle::kRegular},
                       0xFFFFFFFF, TextFormat{TextAlign::kNear, TextAlign::kNear, trimming, true});
    d.canvas->Flush();
    return d.bitmap;
  };
  const std::string start = "cannot open the manifest of the patch server, please try again";
  std::string longTail = start;
  // Makes the text thousands of words longer without touching the part that fits, so the drawn
  // result must not change.
  for (int i = 0; i < 3000; ++i) longTail += " word" + std::to_string(i);
  Bitmap shortText = draw(start + " later today or tomorrow");
  EXPECT_TRUE(SamePixels(shortText, draw(longTail)));
  // What shows is whole words and an ellipsis: exactly one word prefix,
  // drawn untrimmed with the ellipsis, gives the same pixels.
  int matches = 0;
  // Tries the words up to each space of the start text in turn, leaving out the space itself.
  for (std::size_t cut = start.find(' '); cut != std::string::npos;
       cut = start.find(' ', cut + 1)) {
    // Here the ellipsis is ordinary text and trimming is off, so this drawing does not depend on
    // the trimming code it is compared with.
    if (SamePixels(shortText, draw(start.substr(0, cut) + "\u2026", TextTrimming::kNone))) {
      ++matches;
    }
  }
  // No match would mean a cut inside a word or a different gap before the ellipsis. More than one
  // would mean the comparison cannot tell the prefixes apart.
  EXPECT_EQ(matches, 1);
}

// A 24-pixel glyph centred in a 40-pixel square leaves room on every side, so an icon drawn off
// centre is measured and not cut off.
Bitmap DrawCentred(const std::string& text, const char* family) {
  Drawn d = MakeCanvas(40, 40);
  d.canvas->DrawText(text, RectF{0, 0, 40, 40}, Font{family, 24, FontStyle::kRegular}, 0xFFFFFFFF,
                     OneLine(TextAlign::kCenter, TextAlign::kCenter));
  d.canvas->Flush();
  return d.bitmap;
}

// Every icon shows, centred, and unlike the others: from the icon font where
// it is installed, from its stand-in font here on Linux, and from its vector
// shape where neither exists (Windows 7 and 8.1, Wine).
TEST(CanvasTest, IconCodePointsDrawGlyphsOfTheIconFont) {
  std::vector<Bitmap> drawn;
  for (const IconGlyph& icon : IconGlyphs()) {
    SCOPED_TRACE(std::string(icon.name));
    Bitmap b = DrawCentred(Utf8FromCodePoint(icon.codePoint), "Segoe MDL2 Assets");
    Extent e = InkExtent(b, 60);
    ASSERT_GT(e.width(), 6);
    EXPECT_NEAR((e.left + e.right) / 2.0, 20, 7);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, 20, 7);
#ifdef _WIN32
    Drawn shape = MakeCanvas(40, 40);
    ASSERT_TRUE(DrawIconShape(*shape.canvas, icon.codePoint, RectF{8, 8, 24, 24}, 0xFFFFFFFF));
    shape.canvas->Flush();
    EXPECT_TRUE(SamePixels(b, shape.bitmap));
#else
    EXPECT_TRUE(SamePixels(b, DrawCentred(Utf8FromCodePoint(icon.substitute), "Material Icons")));
#endif
    for (const Bitmap& other : drawn) EXPECT_FALSE(SamePixels(b, other));
    drawn.push_back(std::move(b));
  }
}

TEST(CanvasTest, IconTableCoversTheLaunchersCodePoints) {
  const char32_t used[] = {0xE713, 0xE768, 0xE921, 0xE8BB, 0xE80F, 0xE8A5, 0xE787, 0xE82D,
                           0xE897, 0xE968, 0xE896, 0xE72C, 0xE9D5, 0xE90F, 0xE76B, 0xE76C,
                           0xE70D, 0xE73E, 0xE7F4, 0xE767, 0xE7FC, 0xE771, 0xE774};
  for (char32_t c : used) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(IconSubstitute(c).has_value());
  }
  // Code points outside the table must give no substitute, so ordinary text and other symbols are
  // left alone.
  EXPECT_FALSE(IconSubstitute(U'A').has_value());
  EXPECT_FALSE(IconSubstitute(0x266A).has_value());
  // Together with the loop above this catches drift in both directions: a listed code point
  // without an entry fails there, and an entry added only to the table fails here.
  EXPECT_EQ(IconGlyphs().size(), std::size(used));
}

// The shapes that stand in for the icon font: one for every icon and for the
// note sign, each filling a fair part of its em square and nothing outside
// it, in the colour asked for.
TEST(IconShapesTest, EveryIconHasAShapeInsideItsEmSquare) {
  std::vector<char32_t> codePoints = {U'\u266A'};
  for (const IconGlyph& icon : IconGlyphs()) codePoints.push_back(icon.codePoint);
  for (char32_t c : codePoints) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_TRUE(HasIconShape(c));
    Drawn d = MakeCanvas(48, 48);
    d.canvas->SetSmoothingMode(SmoothingMode::kAntiAlias);
    ASSERT_TRUE(DrawIconShape(*d.canvas, c, RectF{12, 12, 24, 24}, 0xFF40D678));
    d.canvas->Flush();
    EXPECT_EQ(d.canvas->lastStatus(), CanvasStatus::kOk);
    const Extent e = InkExtent(d.bitmap);
    EXPECT_GE(e.left, 11);
    EXPECT_GE(e.top, 11);
    EXPECT_LE(e.right, 36);
    EXPECT_LE(e.bottom, 36);
    EXPECT_GE(std::max(e.width(), e.bottom - e.top + 1), 10);
    int inked = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        const Argb p = d.bitmap.GetPixel(x, y);
        if (AlphaOf(p) > 128) ++inked;
        if (AlphaOf(p) == 0xFF) {
          EXPECT_EQ(p, 0xFF40D678u);
        }
      }
    }
    EXPECT_GT(inked, 20);
  }
  Drawn none = MakeCanvas(8, 8);
  EXPECT_FALSE(HasIconShape(U'A'));
  EXPECT_FALSE(DrawIconShape(*none.canvas, U'A', RectF{0, 0, 8, 8}, 0xFFFFFFFF));
}

}  // namespace
}  // namespace miren::platform
