#include "ui/render/speed_meter.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

// Feeds download progress the way the window does: the stored counters are
// those of the previous message.
class Feed {
 public:
  void Progress(std::uint64_t now, std::uint64_t bytes, bool checking = false,
                bool updating = true) {
    UpdateSpeedMeter(
        &meter, SpeedMeterUpdate{checking, bytes, storedChecking_, storedBytes_, updating, now});
    storedChecking_ = checking;
    storedBytes_ = bytes;
  }
  SpeedMeterState meter;

 private:
  bool storedChecking_ = true;  // a run starts in its check stage
  std::uint64_t storedBytes_ = 0;
};

TEST(SpeedMeterTest, MeasuresOnceTheSamplesSpanASecond) {
  Feed feed;
  feed.Progress(10000, 0);
  EXPECT_LT(feed.meter.speed, 0);
  feed.Progress(10500, 500000);
  EXPECT_LT(feed.meter.speed, 0) << "half a second is too short";
  feed.Progress(10999, 900000);
  EXPECT_LT(feed.meter.speed, 0);
  feed.Progress(11000, 1000000);
  EXPECT_DOUBLE_EQ(feed.meter.speed, 1000000.0);
  EXPECT_EQ(feed.meter.lastDataTick, 11000u);
  feed.Progress(12000, 3000000);
  EXPECT_DOUBLE_EQ(feed.meter.speed, 1500000.0);  // over the whole 2 s window
}

TEST(SpeedMeterTest, NoProgressKeepsTheLastDataTick) {
  Feed feed;
  feed.Progress(0, 100);
  feed.Progress(2000, 2100);
  EXPECT_DOUBLE_EQ(feed.meter.speed, 1000.0);
  feed.Progress(7000, 2100);
  EXPECT_EQ(feed.meter.lastDataTick, 2000u);
  EXPECT_EQ(feed.meter.samples.size(), 2u);
  EXPECT_DOUBLE_EQ(feed.meter.speed, 1000.0);
}

TEST(SpeedMeterTest, DropsSamplesOlderThanTheWindowButKeepsTwo) {
  Feed feed;
  feed.Progress(0, 0);
  feed.Progress(1000, 1000);
  feed.Progress(7000, 2000);
  // The second-oldest (1000) is 6 s old with 3 samples: the oldest goes.
  ASSERT_EQ(feed.meter.samples.size(), 2u);
  EXPECT_EQ(feed.meter.samples.front().tick, 1000u);
  EXPECT_NEAR(feed.meter.speed, 1000.0 / 6, 1e-9);
  // With two samples nothing is dropped, however old.
  Feed slow;
  slow.Progress(0, 0);
  slow.Progress(60000, 6000);
  EXPECT_EQ(slow.meter.samples.size(), 2u);
  EXPECT_DOUBLE_EQ(slow.meter.speed, 100.0);
  // Several stale samples go in one step.
  Feed burst;
  for (std::uint64_t t = 0; t < 5; ++t) burst.Progress(t * 100, t * 10 + 1);
  burst.Progress(20000, 1000);
  ASSERT_EQ(burst.meter.samples.size(), 2u);
  EXPECT_EQ(burst.meter.samples.front().tick, 400u);
}

TEST(SpeedMeterTest, StartsOverOnEveryReset) {
  struct Case {
    const char* name;
    bool checking;
    bool updating;
    std::uint64_t bytes;
    bool sampled;  // the new message becomes the only sample
  } cases[] = {
      {"check stage again", true, true, 0, false},
      {"counter went back", false, true, 100, true},
      {"phase left Updating", false, false, 9000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed feed;
    feed.Progress(0, 1000);
    feed.Progress(3000, 4000000);
    ASSERT_GT(feed.meter.speed, 0);
    feed.Progress(4000, c.bytes, c.checking, c.updating);
    EXPECT_LT(feed.meter.speed, 0);
    EXPECT_EQ(feed.meter.lastDataTick, 4000u);
    EXPECT_EQ(feed.meter.samples.size(), c.sampled ? 1u : 0u);
  }
}

TEST(SpeedMeterTest, TheFirstDownloadMessageAfterTheCheckStartsFresh) {
  Feed feed;
  feed.Progress(100, 0, true);
  feed.Progress(200, 0, true);
  EXPECT_TRUE(feed.meter.samples.empty());
  feed.Progress(5000, 64);
  EXPECT_EQ(feed.meter.samples.size(), 1u);
  EXPECT_LT(feed.meter.speed, 0);
}

TEST(SpeedMeterTest, CountersSetBehindItsBackNeverWrapTheSpeed) {
  // Samples above a counter that the stored snapshot does not know about.
  SpeedMeterState meter;
  meter.samples.push_back({0, 5000000});
  meter.speed = 10;
  UpdateSpeedMeter(&meter, SpeedMeterUpdate{false, 1000, false, 0, true, 2000});
  EXPECT_LT(meter.speed, 0);
  ASSERT_EQ(meter.samples.size(), 1u);
  EXPECT_EQ(meter.samples.front().bytes, 1000u);
}

TEST(SpeedMeterTest, WindowFormComparesWithTheStoredSnapshotAndPhase) {
  LauncherWindowState state;
  state.phase = PatchPhase::kUpdating;
  state.progress.checking = false;
  state.progress.bytesDone = 0;
  PatchProgress p;
  p.checking = false;
  p.bytesDone = 1000;
  UpdateSpeedMeter(&state, p, 100);
  state.progress.bytesDone = 1000;
  p.bytesDone = 3000;
  UpdateSpeedMeter(&state, p, 1100);
  EXPECT_DOUBLE_EQ(state.speedMeter.speed, 2000.0);
  // The first download message after the check stage starts over.
  state.progress.checking = true;
  state.progress.bytesDone = 3000;
  p.bytesDone = 4000;
  UpdateSpeedMeter(&state, p, 2100);
  EXPECT_LT(state.speedMeter.speed, 0);
  EXPECT_EQ(state.speedMeter.samples.size(), 1u);
}

}  // namespace
}  // namespace miren
