// The drawing surface of every painted panel: shapes filled with solid or
// gradient brushes, outlines, clipping, bitmaps and one-line or wrapped text.
// A canvas draws into a Bitmap off-screen; no display is needed.
//
// A failed call stores its status on the canvas and drawing goes on with the
// next call; the stored status is for tests and diagnostics only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "platform/path.h"

namespace miren::platform {

enum class SmoothingMode { kNone, kAntiAlias };
enum class InterpolationMode {
  kNearestNeighbor,
  kBilinear,
  kHighQualityBilinear,
  kHighQualityBicubic
};
// kHalf puts pixel centres at half coordinates (pixel i spans x = i .. i + 1);
// kNone puts them at whole coordinates.
enum class PixelOffsetMode { kNone, kHalf };
enum class TextRenderingHint { kSystemDefault, kAntiAlias, kClearTypeGridFit };

enum class CanvasStatus {
  kOk,
  kInvalidParameter,  // a size, coordinate or bitmap that cannot be drawn
  kOutOfMemory,
  kGenericError,  // the drawing library reported a failure
};

class Brush {
 public:
  enum class Kind { kSolid, kLinearGradient, kRadialGradient };

  static Brush Solid(Argb color);
  // Colour `from` at point `start` blending to `to` at point `end`; beyond the
  // two points the end colours continue.
  static Brush LinearGradient(PointF start, PointF end, Argb from, Argb to);
  // Elliptical: `centre` colour at the middle of `ellipse`, `edge` colour on
  // its outline, nothing painted outside it.
  static Brush RadialGradient(const RectF& ellipse, Argb centre, Argb edge);

  Kind kind() const { return kind_; }
  Argb color() const { return color1_; }  // solid colour, or the first gradient colour
  Argb color2() const { return color2_; }
  PointF start() const { return start_; }
  PointF end() const { return end_; }
  const RectF& ellipse() const { return ellipse_; }

 private:
  Kind kind_ = Kind::kSolid;
  Argb color1_ = 0;
  Argb color2_ = 0;
  PointF start_;
  PointF end_;
  RectF ellipse_;
};

struct Pen {
  Argb color = 0;
  float width = 1;
};

enum class FontStyle { kRegular = 0, kBold = 1, kBoldItalic = 3 };
enum class TextAlign { kNear = 0, kCenter = 1, kFar = 2 };
enum class TextTrimming {
  kNone,               // cut at the box's edge
  kEllipsisCharacter,  // end in an ellipsis, cut between characters
  kEllipsisWord,       // end in an ellipsis, cut between words
};

struct Font {
  std::string family;  // looked up at every draw; a missing family falls back to a sans face
  float pixelSize = 12;
  FontStyle style = FontStyle::kRegular;
};

struct TextFormat {
  TextAlign horizontal = TextAlign::kNear;
  TextAlign vertical = TextAlign::kNear;
  TextTrimming trimming = TextTrimming::kEllipsisCharacter;
  bool wrap = false;  // false: one line; true: word wrap inside the box
};

enum class WrapMode {
  kClamp,       // edge pixels continue outside the source
  kTileFlipXY,  // the source repeats mirrored, so scaled-up edges never fade
};

struct BitmapDrawOptions {
  WrapMode wrap = WrapMode::kClamp;
  bool mirrorX = false;  // flip left to right inside the destination
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetSmoothingMode(SmoothingMode mode) = 0;
  virtual void SetInterpolationMode(InterpolationMode mode) = 0;
  virtual void SetPixelOffsetMode(PixelOffsetMode mode) = 0;
  virtual void SetTextRenderingHint(TextRenderingHint hint) = 0;
  virtual SmoothingMode smoothingMode() const = 0;
  virtual InterpolationMode interpolationMode() const = 0;
  virtual PixelOffsetMode pixelOffsetMode() const = 0;
  virtual TextRenderingHint textRenderingHint() const = 0;

  // Replaces every pixel (inside the clip) with the colour.
  virtual void Clear(Argb color) = 0;
  virtual void FillPath(const Brush& brush, const Path& path) = 0;
  virtual void DrawPath(const Pen& pen, const Path& path) = 0;

  // Replaces the clip with the path's inside; ResetClip removes it.
  virtual void SetClip(const Path& path) = 0;
  virtual void ResetClip() = 0;

  // Draws the `source` part of the bitmap scaled into `destination` with the
  // current interpolation mode. Of a source reaching past the bitmap only the
  // part inside it is drawn, onto the part of `destination` it maps to.
  virtual void DrawBitmap(const Bitmap& bitmap, const RectF& destination, const RectF& source,
                          const BitmapDrawOptions& options = {}) = 0;

  // Draws UTF-8 text inside the box; nothing is drawn outside it.
  virtual void DrawText(std::string_view text, const RectF& box, const Font& font, Argb color,
                        const TextFormat& format) = 0;

  // The width of the text drawn on one line in the font, in pixels; 0 for
  // an empty text.
  virtual float MeasureTextWidth(std::string_view text, const Font& font) = 0;

  // Makes every finished drawing visible in the target bitmap.
  virtual void Flush() = 0;

  // The status of the most recent failed call; kOk when none failed.
  virtual CanvasStatus lastStatus() const = 0;

  // Conveniences over FillPath and DrawPath.
  void FillRectangle(const Brush& brush, const RectF& rect);
  void FillEllipse(const Brush& brush, const RectF& bounds);
  void DrawRectangle(const Pen& pen, const RectF& rect);
  void DrawEllipse(const Pen& pen, const RectF& bounds);
  void DrawLine(const Pen& pen, PointF from, PointF to);
  void DrawBitmap(const Bitmap& bitmap, const RectF& destination);
};

// A canvas drawing into `target`, which must outlive it and keep its size.
// A straight-alpha target receives the drawing at Flush and when the canvas
// is destroyed. Null when the target is empty.
std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target);
// The same, with every coordinate multiplied by `scale` (above 0) on its way
// to the target: a layout made for 1100 x 700 fills a target of 1650 x 1050
// at 1.5, with text and images drawn at the target's resolution.
std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target, float scale);

// The image scaled to the given size with high-quality bicubic
// interpolation, in the given format; empty when either size is invalid.
Bitmap ScaleBitmap(const Bitmap& source, int width, int height, PixelFormat format);

}  // namespace miren::platform
