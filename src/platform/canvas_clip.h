// What the canvases of every target do alike with their arguments, so each
// backend only draws.
#pragma once

#include <cmath>

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace miren::platform {

// A coordinate a canvas takes: finite and within ten million pixels, which
// the drawing libraries handle without overflowing.
inline bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; }
inline bool Finite(PointF p) { return Finite(p.x) && Finite(p.y); }
inline bool Finite(const RectF& r) {
  return Finite(r.x) && Finite(r.y) && Finite(r.width) && Finite(r.height);
}

enum class BitmapDrawCheck {
  kDraw,     // source and destination are cut to what lands
  kNothing,  // nothing lands: no drawing, no failure
  kInvalid,  // the canvas records an invalid parameter
};

// DrawBitmap's arguments checked: an empty bitmap, a coordinate that is not
// finite or a source without area are invalid; a destination without area,
// or a source wholly outside the bitmap, draws nothing. Otherwise the source
// is cut down to the bitmap's pixels and the destination to the part they
// land on (mirrored when `mirrorX`).
BitmapDrawCheck CheckBitmapDraw(const Bitmap& bitmap, bool mirrorX, RectF* source,
                                RectF* destination);

}  // namespace miren::platform
