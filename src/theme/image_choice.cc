#include "theme/image_choice.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "platform/clock.h"
#include "platform/local_time.h"

namespace miren {

ImageChoiceClock ImageChoiceClock::Now() {
  return ImageChoiceClock{platform::LocalTimeAsFileTime(), platform::TickCount32()};
}

std::size_t ChooseImageIndex(std::string_view mode, std::size_t count, std::uint64_t dayOffset,
                             const ImageChoiceClock& clock) {
  if (count == 0) return 0;
  const std::string m = LowerAscii(TrimSpace(mode));
  std::uint64_t value;
  if (m == "random") {
    value = clock.tickCount;
  } else if (std::int64_t n = ParseLeadingInt32(m); n >= 1) {
    value = static_cast<std::uint64_t>(n - 1);
  } else {
    value = clock.localFileTime / kFileTimeUnitsPerDay + dayOffset;
  }
  return static_cast<std::size_t>(value % count);
}

std::size_t ChooseImageIndex(std::string_view mode, std::size_t count, std::uint64_t dayOffset) {
  return ChooseImageIndex(mode, count, dayOffset, ImageChoiceClock::Now());
}

platform::Argb AccentColorFromLogo(const platform::Bitmap& image, platform::Argb fallback) {
  if (image.empty()) return fallback;
  std::uint64_t red = 0, green = 0, blue = 0, counted = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const platform::Argb c = image.GetPixel(x, y);
      const int r = platform::RedOf(c), g = platform::GreenOf(c), b = platform::BlueOf(c);
      if (platform::AlphaOf(c) < 200 || std::max({r, g, b}) - std::min({r, g, b}) < 60) continue;
      red += r;
      green += g;
      blue += b;
      ++counted;
    }
  }
  if (counted < 50) return fallback;
  return platform::MakeArgb(0xFF, static_cast<std::uint32_t>(red / counted),
                            static_cast<std::uint32_t>(green / counted),
                            static_cast<std::uint32_t>(blue / counted));
}

}  // namespace miren
