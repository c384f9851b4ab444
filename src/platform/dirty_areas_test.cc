#include "platform/dirty_areas.h"

#include <gtest/gtest.h>

namespace miren::platform {
namespace {

constexpr Rect kWindow{0, 0, 1100, 700};

TEST(DirtyAreasTest, MergesOverlapsKeepsFewSeparateAndClipsToTheWindow) {
  struct Case {
    const char* name;
    std::vector<Rect> added;
    std::vector<Rect> waiting;
  } cases[] = {
      {"overlapping areas join", {{10, 10, 50, 50}, {40, 40, 80, 90}}, {{10, 10, 80, 90}}},
      {"touching edges stay apart (right is exclusive)",
       {{10, 10, 50, 50}, {50, 10, 90, 50}},
       {{10, 10, 50, 50}, {50, 10, 90, 50}}},
      {"the same area twice is one", {{5, 5, 9, 9}, {5, 5, 9, 9}}, {{5, 5, 9, 9}}},
      {"four stay separate, a fifth joins the last",
       {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {0, 600, 10, 610}},
       {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {0, 0, 310, 610}}},
      {"clipped to the window",
       {{-20, -20, 30, 30}, {1090, 690, 1200, 800}},
       {{0, 0, 30, 30}, {1090, 690, 1100, 700}}},
      {"outside or empty adds nothing", {{1200, 0, 1300, 10}, {10, 10, 10, 40}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirtyAreas dirty;
    for (const Rect& area : c.added) dirty.Add(area, kWindow);
    EXPECT_EQ(dirty.empty(), c.waiting.empty());
    EXPECT_EQ(dirty.Take(), c.waiting);
    EXPECT_TRUE(dirty.empty()) << "taken areas wait no longer";
  }
}

TEST(DirtyAreasTest, AddReturnsThePartInsideTheBounds) {
  DirtyAreas dirty;
  EXPECT_EQ(dirty.Add({-5, 690, 20, 720}, kWindow), (Rect{0, 690, 20, 700}));
  EXPECT_TRUE(dirty.Add({1100, 0, 1200, 10}, kWindow).empty());
  dirty.Clear();
  EXPECT_TRUE(dirty.empty());
}

}  // namespace
}  // namespace miren::platform
