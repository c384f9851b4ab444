#include "platform/canvas.h"

#include <algorithm>

#include "platform/canvas_clip.h"

namespace miren::platform {

Brush Brush::Solid(Argb color) {
  Brush b;
  b.kind_ = Kind::kSolid;
  b.color1_ = color;
  return b;
}

Brush Brush::LinearGradient(PointF start, PointF end, Argb from, Argb to) {
  Brush b;
  b.kind_ = Kind::kLinearGradient;
  b.start_ = start;
  b.end_ = end;
  b.color1_ = from;
  b.color2_ = to;
  return b;
}

Brush Brush::RadialGradient(const RectF& ellipse, Argb centre, Argb edge) {
  Brush b;
  b.kind_ = Kind::kRadialGradient;
  b.ellipse_ = ellipse;
  b.color1_ = centre;
  b.color2_ = edge;
  return b;
}

void Canvas::FillRectangle(const Brush& brush, const RectF& rect) {
  Path path;
  path.AddRectangle(rect);
  FillPath(brush, path);
}

void Canvas::FillEllipse(const Brush& brush, const RectF& bounds) {
  Path path;
  path.AddEllipse(bounds);
  FillPath(brush, path);
}

void Canvas::DrawRectangle(const Pen& pen, const RectF& rect) {
  Path path;
  path.AddRectangle(rect);
  DrawPath(pen, path);
}

void Canvas::DrawEllipse(const Pen& pen, const RectF& bounds) {
  Path path;
  path.AddEllipse(bounds);
  DrawPath(pen, path);
}

void Canvas::DrawLine(const Pen& pen, PointF from, PointF to) {
  Path path;
  path.AddLine(from, to);
  DrawPath(pen, path);
}

void Canvas::DrawBitmap(const Bitmap& bitmap, const RectF& destination) {
  DrawBitmap(bitmap, destination,
             RectF{0, 0, static_cast<float>(bitmap.width()), static_cast<float>(bitmap.height())});
}

namespace {

// With a 2 x 2 bitmap, source {-1, 0, 2, 2} and destination {0, 0, 20, 20}, only column 0 is left.
// It lands on x 10..20, or on x 0..10 when mirrored.
bool ClipSourceToBitmap(const Bitmap& bitmap, bool mirrorX, RectF* source, RectF* destination) {
  const double left = std::max<double>(source->x, 0);
  const double top = std::max<double>(source->y, 0);
  const double right = std::min<double>(source->right(), bitmap.width());
  const double bottom = std::min<double>(source->bottom(), bitmap.height());
  // A source without width or height also ends here, so the divisions below never divide by zero.
  if (right <= left || bottom <= top) return false;
  // The scale comes from the uncut rectangles, so what remains is drawn no larger or smaller than
  // before the cut.
  const double sx = static_cast<double>(destination->width) / source->width;
  const double sy = static_cast<double>(destination->height) / source->height;
  // Source units lost on the side that lands at the destination's left. Mirroring puts the
  // source's right side there, so the right cut counts instead.
  const double cutBefore = mirrorX ? source->right() - right : left - source->x;
  *destination =
      RectF{static_cast<float>(destination->x + cutBefore * sx),
            static_cast<float>(destination->y + (top - source->y) * sy),
            static_cast<float>((right - left) * sx), static_cast<float>((bottom - top) * sy)};
  *source = RectF{static_cast<float>(left), static_cast<float>(top),
                  static_cast<float>(right - left), static_cast<float>(bottom - top)};
  return true;
}

}  // namespace

BitmapDrawCheck CheckBitmapDraw(const Bitmap& bitmap, bool mirrorX, RectF* source,
                                RectF* destination) {
  if (bitmap.empty() || !Finite(*destination) || !Finite(*source) || source->width <= 0 ||
      source->height <= 0) {
    return BitmapDrawCheck::kInvalid;
  }
  if (destination->width == 0 || destination->height == 0) return BitmapDrawCheck::kNothing;
  return ClipSourceToBitmap(bitmap, mirrorX, source, destination) ? BitmapDrawCheck::kDraw
                                                                  : BitmapDrawCheck::kNothing;
}

// A failure at any step gives an empty bitmap, not a partly drawn one.
Bitmap ScaleBitmap(const Bitmap& source, int width, int height, PixelFormat format) {
  Bitmap result(width, height, format);
  if (result.empty() || source.empty()) return Bitmap();
  {
    // The canvas writes into `result` when it goes, so it must go first.
    std::unique_ptr<Canvas> canvas = CreateBitmapCanvas(&result);
    if (!canvas) return Bitmap();
    canvas->SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
    // With half offsets the rectangle 0..width covers the target's pixels edge to edge.
    canvas->SetPixelOffsetMode(PixelOffsetMode::kHalf);
    canvas->DrawBitmap(source, RectF{0, 0, static_cast<float>(width), static_cast<float>(height)});
    canvas->Flush();
    // The canvas keeps the status of a failed call, so one check after Flush covers the calls
    // above as well.
    if (canvas->lastStatus() != CanvasStatus::kOk) return Bitmap();
  }
  return result;
}

}  // namespace miren::platform
