// Colour arithmetic for pixel probes in the painting tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/geometry.h"

namespace miren::testing {

// Every channel, alpha included, within `tolerance` of the expected colour.
inline ::testing::AssertionResult Near(platform::Argb actual, platform::Argb expected,
                                       int tolerance = 4) {
  using platform::AlphaOf, platform::BlueOf, platform::GreenOf, platform::RedOf;
  const int d = std::max(
      {std::abs(RedOf(actual) - RedOf(expected)), std::abs(GreenOf(actual) - GreenOf(expected)),
       std::abs(BlueOf(actual) - BlueOf(expected)), std::abs(AlphaOf(actual) - AlphaOf(expected))});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hex << "0x" << actual << " is not near 0x" << expected;
}

// `over` with its alpha composited onto the opaque `under`.
inline platform::Argb Over(platform::Argb under, platform::Argb over) {
  using platform::AlphaOf, platform::BlueOf, platform::GreenOf, platform::RedOf;
  const double a = AlphaOf(over) / 255.0;
  auto mix = [a](int u, int o) { return static_cast<std::uint32_t>(u + (o - u) * a + 0.5); };
  return platform::MakeArgb(255, mix(RedOf(under), RedOf(over)), mix(GreenOf(under), GreenOf(over)),
                            mix(BlueOf(under), BlueOf(over)));
}

// The colour the fraction t of the way from `from` to `to`, as a gradient has it.
inline platform::Argb Lerp(platform::Argb from, platform::Argb to, double t) {
  using platform::AlphaOf, platform::BlueOf, platform::GreenOf, platform::RedOf;
  auto mix = [t](int a, int b) { return static_cast<std::uint32_t>(a + (b - a) * t + 0.5); };
  return platform::MakeArgb(mix(AlphaOf(from), AlphaOf(to)), mix(RedOf(from), RedOf(to)),
                            mix(GreenOf(from), GreenOf(to)), mix(BlueOf(from), BlueOf(to)));
}

}  // namespace miren::testing
