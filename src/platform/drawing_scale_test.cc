#include "platform/drawing_scale.h"

#include <gtest/gtest.h>

namespace miren::platform {
namespace {

TEST(FittingScaleTest, TheMonitorsScaleWhereTheWindowFitsElseTheLargestQuarterThatDoes) {
  struct Case {
    float monitor;
    int workWidth, workHeight;
    float expected;
  } cases[] = {
      {1.0f, 1920, 1040, 1.0f},
      {1.5f, 2560, 1400, 1.5f},
      {1.5f, 1650, 1050, 1.5f},  // exactly the work area
      // A 1080p laptop at 150 %: 1650 x 1050 does not fit 1920 x 1032.
      {1.5f, 1920, 1032, 1.25f},
      {2.0f, 3840, 2100, 2.0f},
      {2.0f, 1920, 1040, 1.25f},
      {1.75f, 2000, 1400, 1.75f},
      // Not even 1 fits: the layout as it is.
      {1.25f, 1024, 600, 1.0f},
      {0.5f, 800, 600, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor);
    EXPECT_EQ(FittingScale(c.monitor, 1100, 700, c.workWidth, c.workHeight), c.expected);
  }
  EXPECT_EQ(ScaledLength(1100, 1.5f), 1650);
  EXPECT_EQ(ScaledLength(700, 1.25f), 875);
}

}  // namespace
}  // namespace miren::platform
