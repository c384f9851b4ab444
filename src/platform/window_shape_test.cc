#include "platform/window_shape.h"

#include <gtest/gtest.h>

namespace miren::platform {
namespace {

// The smooth edge of the rounded outline: nothing of the corner pixel, all
// of the inside, and a part of the pixels the curve crosses, growing
// towards the inside.
TEST(RoundedShapeCoverageTest, ThePixelsTheCurveCrossesArePartlyInside) {
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 0, 0), 0);
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 50, 30), 255);
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 8, 0), 255);  // the straight top edge
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 0, 0, 0), 255);   // no corners to cut
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 100, 0), 0);  // outside the window
  int partial = 0;
  for (int x = 0; x < 8; ++x) {
    const int outer = RoundedShapeCoverage(100, 60, 16, x, 1);
    const int inner = RoundedShapeCoverage(100, 60, 16, x + 1, 1);
    EXPECT_LE(outer, inner);
    if (outer > 0 && outer < 255) ++partial;
    // Where the pixel's centre is inside, most of it is.
    if (RoundedShapeContains(100, 60, 16, x, 1)) {
      EXPECT_GE(outer, 96);
    }
  }
  EXPECT_GE(partial, 1);
  // The four corners alike.
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 2, 1), RoundedShapeCoverage(100, 60, 16, 98, 1));
  EXPECT_EQ(RoundedShapeCoverage(100, 60, 16, 2, 1), RoundedShapeCoverage(100, 60, 16, 2, 59));
}

}  // namespace
}  // namespace miren::platform
