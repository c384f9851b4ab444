/*
 * Checks the placement parser against a table of texts, then the lookup by picture name on a
 * document filled in memory.
 */
#include "config/background_placement.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

// Each row states all four fields, so it also shows which defaults survive: "0.1 , nan , 3 , 1"
// keeps only 0.1, because the parser returns at nan and drops the zoom and flip already scanned.
TEST(BackgroundPlacementTest, ParsesThePatternAndKeepsDefaultsForMissingFields) {
  struct Case {
    const char* value;
    float x, y, zoom;
    int flip;
  } cases[] = {
      {"", 0.6f, 0.3f, 1, 0},
      {"0.5 , 0.5 , 2 , 1", 0.5f, 0.5f, 2, 1},
      {"0.5,0.5,2,1", 0.5f, 0.5f, 2, 1},
      {"  0.25 ,0.75,  1.5 ,0", 0.25f, 0.75f, 1.5f, 0},
      {"0.2", 0.2f, 0.3f, 1, 0},
      {"0.2 , 0.4", 0.2f, 0.4f, 1, 0},
      {"0.2 ; 0.4", 0.2f, 0.3f, 1, 0},  // a wrong separator ends the reading
      {"left", 0.6f, 0.3f, 1, 0},
      {"0.1 , 0.2 , 0.5", 0.1f, 0.2f, 0.5f, 0},  // stored as read; placing treats it as 1
      {"0.1 , 0.2 , 3 , 7", 0.1f, 0.2f, 3, 7},
      {"0.1 , nan , 3 , 1", 0.1f, 0.3f, 1, 0},
      {"inf , 0.2", 0.6f, 0.3f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BackgroundPlacement p = ParseBackgroundPlacement(c.value);
    EXPECT_FLOAT_EQ(p.focusX, c.x);
    EXPECT_FLOAT_EQ(p.focusY, c.y);
    EXPECT_FLOAT_EQ(p.zoom, c.zoom);
    EXPECT_EQ(p.flip, c.flip);
  }
}

TEST(BackgroundPlacementTest, ReadsTheEntryOfThePictureName) {
  CIniDocument settings;
  settings.SetString("Backgrounds", "castle.jpg", "0.1 , 0.9 , 1.25 , 1");
  BackgroundPlacement p = ReadBackgroundPlacement(settings, "castle.jpg");
  EXPECT_FLOAT_EQ(p.focusY, 0.9f);
  EXPECT_EQ(p.flip, 1);
  // No entry has this name, so empty text is parsed and the default stays.
  EXPECT_FLOAT_EQ(ReadBackgroundPlacement(settings, "other.jpg").focusX, 0.6f);
}

}  // namespace
}  // namespace miren
