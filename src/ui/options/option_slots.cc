#include "ui/options/option_slots.h"

namespace miren {

int FixedChoiceCount(int slotNumber) {
  if (slotNumber == slot::kMode) return 3;  // Window, Borderless, Fullscreen
  // Basic set, Shadow, Detail, Distance, Texture filter, Their effects,
  // Players shown, Render, UI size.
  constexpr int kCounts[] = {4, 5, 3, 3, 5, 3, 4, 2, 6};
  if (slotNumber < slot::kBasicSet || slotNumber > slot::kUiSize) return 0;
  return kCounts[slotNumber - slot::kBasicSet];
}

}  // namespace miren
