// The areas of a window waiting to be painted, kept alike by every window
// backend: an area that overlaps a waiting one joins it, a few separate
// areas stay separate (so a small animated one is not merged with a distant
// one into a large repaint), and past that the last one takes the rest.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace miren::platform {

class DirtyAreas {
 public:
  static constexpr std::size_t kMaxSeparate = 4;

  // Adds the part of `area` inside `bounds` and returns it; empty when
  // nothing of it is inside, and then nothing is added.
  Rect Add(const Rect& area, const Rect& bounds);
  // The waiting areas, oldest first; none wait afterwards.
  std::vector<Rect> Take();
  void Clear() { areas_.clear(); }
  bool empty() const { return areas_.empty(); }

 private:
  std::vector<Rect> areas_;
};

}  // namespace miren::platform
