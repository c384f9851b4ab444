#include "platform/dirty_areas.h"

namespace miren::platform {

Rect DirtyAreas::Add(const Rect& area, const Rect& bounds) {
  const Rect clipped = Intersection(area, bounds);
  if (clipped.empty()) return {};
  for (Rect& waiting : areas_) {
    if (!Intersection(waiting, clipped).empty()) {
      waiting = Union(waiting, clipped);
      return clipped;
    }
  }
  if (areas_.size() < kMaxSeparate) {
    areas_.push_back(clipped);
  } else {
    areas_.back() = Union(areas_.back(), clipped);
  }
  return clipped;
}

std::vector<Rect> DirtyAreas::Take() {
  std::vector<Rect> taken;
  taken.swap(areas_);
  return taken;
}

}  // namespace miren::platform
