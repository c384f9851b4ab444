// Which logo and background to show, and the accent colour of a logo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bitmap.h"

namespace miren {

// What the choice depends on besides the setting: the local time as a
// FILETIME count and the system tick in milliseconds.
struct ImageChoiceClock {
  std::uint64_t localFileTime = 0;
  std::uint32_t tickCount = 0;

  static ImageChoiceClock Now();
};

inline constexpr std::uint64_t kFileTimeUnitsPerDay = 864000000000;

// "random" (any case, blanks around) picks by the tick count; a number
// N >= 1 picks the N-th image, wrapping; anything else ("daily", 0,
// negative numbers, other words) walks one image per local day, shifted by
// `dayOffset` days. 0 when count is 0.
std::size_t ChooseImageIndex(std::string_view mode, std::size_t count, std::uint64_t dayOffset,
                             const ImageChoiceClock& clock);
std::size_t ChooseImageIndex(std::string_view mode, std::size_t count, std::uint64_t dayOffset);

// The average colour of the opaque, clearly coloured pixels of every second
// column of every second row; `fallback` when fewer than 50 such pixels exist.
platform::Argb AccentColorFromLogo(const platform::Bitmap& image, platform::Argb fallback);

}  // namespace miren
