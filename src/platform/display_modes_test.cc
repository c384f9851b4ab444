#include "platform/display_modes.h"

#include <gtest/gtest.h>

#include "tests/support/environment.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedEnvironmentVariable;

TEST(SystemDisplayModesTest, NoDisplayGivesNoModes) {
  ScopedEnvironmentVariable driver("SDL_VIDEODRIVER", "no-such-driver");
  EXPECT_TRUE(CreateSystemDisplayModes()->ListModes().empty());
}

TEST(SystemDisplayModesTest, ReportsStorageBitsAndAsksAgainEachTime) {
  // SDL's display-less driver has one XRGB8888 mode: 24 bits of colour in a
  // 32-bit pixel, which the game counts as 32.
  ScopedEnvironmentVariable driver("SDL_VIDEODRIVER", "dummy");
  const auto source = CreateSystemDisplayModes();
  const std::vector<DisplayMode> first = source->ListModes();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].width, 1024u);
  EXPECT_EQ(first[0].height, 768u);
  EXPECT_EQ(first[0].bitsPerPixel, 32u);
  EXPECT_EQ(source->ListModes(), first);
}

}  // namespace
}  // namespace miren::platform
