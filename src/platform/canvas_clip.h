// What the canvases of every target do alike before drawing a bitmap.
#pragma once

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace miren::platform {

// Cuts the source down to the bitmap's pixels and the destination down to
// the part they land on (mirrored when `mirrorX`). False when nothing is left.
bool ClipSourceToBitmap(const Bitmap& bitmap, bool mirrorX, RectF* source, RectF* destination);

}  // namespace miren::platform
