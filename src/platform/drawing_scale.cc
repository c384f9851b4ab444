#include "platform/drawing_scale.h"

#include <cmath>

namespace miren::platform {

float FittingScale(float monitorScale, int width, int height, int workWidth, int workHeight) {
  if (!(monitorScale > 1)) return 1;
  // Quarter steps from the monitor's scale down; the monitor's own scale
  // first, even where it is no quarter (125 %, 175 % and 150 % are).
  for (float scale = std::fmin(monitorScale, 8.0f); scale > 1; scale -= 0.25f) {
    if (ScaledLength(width, scale) <= workWidth && ScaledLength(height, scale) <= workHeight) {
      return scale;
    }
  }
  return 1;
}

int ScaledLength(int length, float scale) {
  return static_cast<int>(std::lround(static_cast<double>(length) * scale));
}

Rect ScaledRect(const Rect& area, float scale) {
  return {static_cast<int>(std::floor(area.left * scale)),
          static_cast<int>(std::floor(area.top * scale)),
          static_cast<int>(std::ceil(area.right * scale)),
          static_cast<int>(std::ceil(area.bottom * scale))};
}

}  // namespace miren::platform
