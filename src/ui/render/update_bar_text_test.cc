#include "ui/render/update_bar_text.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/render/toolkit.h"

namespace miren {
namespace {

TEST(UpdateBarTextTest, SizeUnitFollowsTheTotal) {
  struct Case {
    std::uint64_t done, total;
    const char* expected;
  } cases[] = {
      {0, 1073741823ull, "0.0 / 1024.0 MB"},
      {536870912ull, 1073741824ull, "0.50 / 1.00 GB"},
      // The done counter never changes the unit.
      {1073741824ull, 1073741823ull, "1024.0 / 1024.0 MB"},
      {132120576ull, 299892736ull, "126.0 / 286.0 MB"},
      {1373634560ull, 4089446400ull, "1.28 / 3.81 GB"},
      {0, 0, "0.0 / 0.0 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(FormatSizeText(c.done, c.total), c.expected);
  }
}

TEST(UpdateBarTextTest, SpeedTexts) {
  struct Case {
    double speed;
    SpeedState state;
    const char* expected;
  } cases[] = {
      {524288, SpeedState::kFlowing, "512 KB/s  \u00B7  4.2 Mbps"},
      {5242880, SpeedState::kFlowing, "5.0 MB/s  \u00B7  42 Mbps"},
      {20971520, SpeedState::kFlowing, "20 MB/s  \u00B7  168 Mbps"},
      {665600, SpeedState::kFlowing, "650 KB/s  \u00B7  5.3 Mbps"},
      // Just under 1 MiB/s stays in kilobytes, 10 MiB/s drops the decimal.
      {1048575, SpeedState::kFlowing, "1024 KB/s  \u00B7  8.4 Mbps"},
      {10485760, SpeedState::kFlowing, "10 MB/s  \u00B7  84 Mbps"},
      {0, SpeedState::kFlowing, "0 KB/s  \u00B7  0.0 Mbps"},
      {-1, SpeedState::kMeasuring, "Measuring speed..."},
      {5242880, SpeedState::kStalled, "Waiting for data..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(FormatSpeedText(c.speed, c.state), c.expected);
  }
}

TEST(UpdateBarTextTest, SpeedStateNeedsASpeedAndRecentData) {
  struct Case {
    double speed;
    std::uint64_t lastData, now;
    SpeedState expected;
  } cases[] = {
      {-1, 1000, 1000, SpeedState::kMeasuring},
      {-1, 1000, 99000, SpeedState::kMeasuring},  // measuring wins over stalled
      {100, 1000, 5000, SpeedState::kFlowing},    // exactly 4 s is not yet stalled
      {100, 1000, 5001, SpeedState::kStalled},
      {0, 1000, 1500, SpeedState::kFlowing},
      {100, 5000, 1000, SpeedState::kFlowing},  // a data tick after now is fresh data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.speed << " " << c.lastData << " " << c.now);
    EXPECT_EQ(SpeedStateOf(c.speed, c.lastData, c.now), c.expected);
  }
}

TEST(UpdateBarTextTest, TimeLeft) {
  struct Case {
    std::uint64_t done, total;
    double speed;
    const char* expected;
  } cases[] = {
      {0, 90000, 1000, "1m 30s left"},
      {0, 3725000, 1000, "1h 02m left"},
      {0, 400, 1000, "1s left"},  // 0.4 s rounds to 0 and shows 1
      {0, 1400, 1000, "1s left"},
      {0, 59499, 1000, "59s left"},
      {0, 59500, 1000, "1m 00s left"},  // rounds half up
      {0, 3600000, 1000, "1h 00m left"},
      {0, 35999000, 1000, "9h 59m left"},
      // From 10 hours on the minutes go, from 48 hours on days count.
      {0, 36000000, 1000, "10h left"},
      {0, 172799000, 1000, "47h left"},
      {0, 172800000, 1000, "2d 0h left"},
      {0, 360000000, 1000, "4d 4h left"},
      {0, 8639999000, 1000, "99d 23h left"},
      {0, 8640000000, 1000, "99d+ left"},
      {500, 1000, 1.0, ""},  // a speed of 1 byte/s or less gives no estimate
      {1000, 1000, 5000, ""},
      {2000, 1000, 5000, ""},
      {0, 1000, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.done << "/" << c.total << " at " << c.speed);
    EXPECT_EQ(FormatTimeLeft(c.done, c.total, c.speed), c.expected);
  }
}

TEST(UpdateBarTextTest, PercentageTruncatesAndClamps) {
  struct Case {
    double fill;
    const char* expected;
  } cases[] = {{0, "0%"},   {0.004, "0%"}, {0.999, "99%"},
               {1, "100%"}, {1.7, "100%"}, {0.4405, "44%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    EXPECT_EQ(FormatPercentage(c.fill), c.expected);
  }
}

TEST(UpdateBarTextTest, SmallTexts) {
  EXPECT_EQ(FormatFileText(1840, 49402), "File 1840 / 49402");
  EXPECT_EQ(FormatCountdownValue(0), "00");
  EXPECT_EQ(FormatCountdownValue(7), "07");
  EXPECT_EQ(FormatCountdownValue(123), "123");
}

UpdateBarFacts Facts(int phase, bool game = true, bool maintenance = false) {
  UpdateBarFacts f;
  f.phase = static_cast<PatchPhase>(phase);
  f.gamePresent = game;
  f.maintenance = maintenance;
  f.serverVersionText = "3.0.5";
  return f;
}

TEST(UpdateBarTextTest, StatusTableWithOverrides) {
  const char* missing = "GameClient.exe is missing";
  const char* maintenance = "Maintenance \u2014 see Discord";
  struct Case {
    UpdateBarFacts facts;
    const char* text;
    Argb color;
    double fill;
  } cases[] = {
      {Facts(0), "Ready to play", Palette::TextSecondary, 1},
      {Facts(0, false), missing, Palette::Red, 0},
      {Facts(0, true, true), maintenance, Palette::Amber, 1},
      // A missing game wins over maintenance.
      {Facts(0, false, true), missing, Palette::Red, 0},
      {Facts(1), "Checking for updates...", Palette::TextSecondary, 0},
      {Facts(1, false), missing, Palette::Red, 0},
      {Facts(2), "Server offline - you can still play", Palette::Amber, 1},
      {Facts(2, false), missing, Palette::Red, 0},
      {Facts(2, true, true), maintenance, Palette::Amber, 1},
      {Facts(3), "Update v3.0.5 available", Palette::TextPrimary, 0},
      // No override outside the quiet phases.
      {Facts(3, false, true), "Game files missing - press UPDATE", Palette::TextPrimary, 0},
      {Facts(6), "Game is up to date", Palette::TextSecondary, 1},
      {Facts(6, false), missing, Palette::Red, 0},
      {Facts(6, true, true), maintenance, Palette::Amber, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << static_cast<int>(c.facts.phase) << " game "
                                      << c.facts.gamePresent << " maint " << c.facts.maintenance);
    StatusLine line = StatusLineFor(c.facts);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.color, c.color);
    EXPECT_DOUBLE_EQ(line.fill, c.fill);
  }
}

TEST(UpdateBarTextTest, StatusOfRunsAndResults) {
  UpdateBarFacts f = Facts(4, false, true);
  f.checking = true;
  f.fileIndex = 3;
  f.fileTotal = 12;
  StatusLine line = StatusLineFor(f);
  EXPECT_EQ(line.text, "Checking files  3\u00A0/\u00A012");
  EXPECT_EQ(line.color, Palette::TextPrimary);
  EXPECT_DOUBLE_EQ(line.fill, 0.25);
  EXPECT_FALSE(IsDownloading(f));

  f.fileTotal = 0;
  EXPECT_DOUBLE_EQ(StatusLineFor(f).fill, 0);

  f.checking = false;
  f.bytesDone = 132120576;
  f.bytesTotal = 299892736;
  line = StatusLineFor(f);
  EXPECT_TRUE(IsDownloading(f));
  EXPECT_EQ(line.text, "126.0 / 286.0 MB");
  EXPECT_NEAR(line.fill, 0.4406, 1e-4);
  f.bytesTotal = 0;
  EXPECT_DOUBLE_EQ(StatusLineFor(f).fill, 0);
  // A total below what is done is not clamped here: the percentage clamps.
  f.bytesTotal = 100;
  f.bytesDone = 150;
  EXPECT_DOUBLE_EQ(StatusLineFor(f).fill, 1.5);

  // A failure shows the short form of its kind, never its full text.
  UpdateBarFacts failed = Facts(5, false);
  failed.message = "cannot open http://patch.example/manifest.txt (error 7)";
  failed.failure = FailureKind::kServerUnreachable;
  line = StatusLineFor(failed);
  EXPECT_EQ(line.text, "Update failed: server unreachable");
  EXPECT_EQ(line.color, Palette::Red);
  failed.failure = FailureKind::kNone;  // a failure nobody classified
  EXPECT_EQ(StatusLineFor(failed).text, "Update failed - click for details");

  UpdateBarFacts done = Facts(6);
  done.message = "Done: 1 file updated. 1 removed.";
  EXPECT_EQ(StatusLineFor(done).text, done.message);
}

}  // namespace
}  // namespace miren
