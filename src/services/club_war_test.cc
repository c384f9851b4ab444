#include "services/club_war.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace miren {
namespace {

constexpr std::int64_t k2025June1_13h = 1748782800000;  // 2025-06-01T13:00:00Z

TEST(ParseUtcTimestamp, ReadsValidTimestamps) {
  struct Case {
    std::string text;
    std::int64_t milliseconds;
  };
  const Case cases[] = {
      {"2025-06-01T13:00:00Z", k2025June1_13h},
      {"2025-06-01T13:00:00.000Z", k2025June1_13h},
      {"2025-06-01 13:00:00Z", k2025June1_13h},
      {"2025-06-01T13:00:00.500Z", k2025June1_13h + 500},
      {"2025-06-01T13:00:00.5Z", k2025June1_13h + 5},
      {"2025-06-01T13:00:00.05Z", k2025June1_13h + 5},
      {"2025-06-01T13:00:00.999Z", k2025June1_13h + 999},
      {"2025-06-01T13:00:60Z", k2025June1_13h + 59000},
      {"2025-06-01T13:00:59Z", k2025June1_13h + 59000},
      {"2020-01-01T00:00:00Z", 1577836800000},
      {"2024-02-29T23:59:59Z", 1709251199000},
      {"2200-12-31T23:59:59Z", 7289654399000},
      {"2025-06-01T13:00:00.1234Z", k2025June1_13h + 123},  // "%3d" stops after 3 digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t milliseconds = -1;
    ASSERT_TRUE(ParseUtcTimestamp(c.text, &milliseconds));
    EXPECT_EQ(milliseconds, c.milliseconds);
  }
}

TEST(ParseUtcTimestamp, RejectsInvalidTimestamps) {
  for (const char* text : {
           "",
           "Z",
           "2025-06-01T13:00:00+07:00",
           "2025-06-01T13:00:00",
           "2025-06-01T13:00:00.000z",
           "2025-06-01T13:00Z",
           "2025-06-01X13:00:00Z",
           "2019-12-31T23:59:59Z",
           "2201-01-01T00:00:00Z",
           "2025-13-01T00:00:00Z",
           "2025-00-01T00:00:00Z",
           "2025-06-00T00:00:00Z",
           "2025-06-32T00:00:00Z",
           "2025-04-31T00:00:00Z",
           "2025-02-29T00:00:00Z",
           "2100-02-29T00:00:00Z",
           "2025-06-01T24:00:00Z",
           "2025-06-01T13:60:00Z",
           "2025-06-01T13:00:61Z",
           "2025-06-01T-1:00:00Z",
           "2025-06-01T13:00:00.-5Z",
           "next tuesday Z",
       }) {
    SCOPED_TRACE(text);
    std::int64_t milliseconds = 0;
    EXPECT_FALSE(ParseUtcTimestamp(text, &milliseconds));
  }
}

TEST(FormatUtcTimestampTest, WritesTheFormTheScheduleReaderTakes) {
  const struct {
    std::int64_t milliseconds;
    const char* text;
  } kCases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1748782800000, "2025-06-01T13:00:00.000Z"},
      {951782400123, "2000-02-29T00:00:00.123Z"},
      {4102444799999, "2099-12-31T23:59:59.999Z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatUtcTimestamp(c.milliseconds), c.text);
  }
}

TEST(ParseClubWarSchedule, ReadsTheServiceDocument) {
  struct Case {
    const char* name;
    std::string body;
    bool ok;
    bool hasNext;
  };
  const Case cases[] = {
      {"next start", R"({"now":"2025-06-01T12:00:00Z","nextAt":"2025-06-01T13:00:00.000Z"})", true,
       true},
      {"nothing scheduled", R"({"now":"2025-06-01T12:00:00Z","nextAt":null})", true, false},
      {"members in any order",
       R"({"nextAt":"2025-06-01T13:00:00Z", "now" : "2025-06-01T12:00:00Z"})", true, true},
      {"missing nextAt", R"({"now":"2025-06-01T12:00:00Z"})", false, false},
      {"missing now", R"({"nextAt":"2025-06-01T13:00:00Z"})", false, false},
      {"null now", R"({"now":null,"nextAt":"2025-06-01T13:00:00Z"})", false, false},
      {"start equal to now", R"({"now":"2025-06-01T13:00:00Z","nextAt":"2025-06-01T13:00:00Z"})",
       false, false},
      {"start before now", R"({"now":"2025-06-01T13:00:01Z","nextAt":"2025-06-01T13:00:00Z"})",
       false, false},
      {"unreadable start", R"({"now":"2025-06-01T12:00:00Z","nextAt":"soon"})", false, false},
      {"offset instead of Z",
       R"({"now":"2025-06-01T12:00:00Z","nextAt":"2025-06-01T20:00:00+07:00"})", false, false},
      {"numeric nextAt", R"({"now":"2025-06-01T12:00:00Z","nextAt":1748782800000})", false, false},
      {"empty body", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClubWarSchedule schedule;
    ASSERT_EQ(ParseClubWarSchedule(c.body, &schedule), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(schedule.hasNext, c.hasNext);
    EXPECT_EQ(schedule.serverNow, k2025June1_13h - 3600000);
    if (c.hasNext) {
      EXPECT_EQ(schedule.nextStart, k2025June1_13h);
    }
  }
}

TEST(ParseClubWarSchedule, TakesAtMost4096Bytes) {
  const std::string document = R"({"now":"2025-06-01T12:00:00Z","nextAt":null})";
  ClubWarSchedule schedule;
  EXPECT_TRUE(ParseClubWarSchedule(document + std::string(4096 - document.size(), ' '), &schedule));
  EXPECT_FALSE(
      ParseClubWarSchedule(document + std::string(4097 - document.size(), ' '), &schedule));
}

TEST(FormatWibStartTime, ShowsWesternIndonesiaTime) {
  struct Case {
    std::string utc;
    std::string shown;
  };
  const Case cases[] = {
      {"2025-06-01T13:00:00Z", "Sun 1 Jun, 20:00 WIB"},
      {"2025-06-01T17:05:59Z", "Mon 2 Jun, 00:05 WIB"},  // crosses midnight at UTC+7
      {"2025-12-31T16:59:00Z", "Wed 31 Dec, 23:59 WIB"},
      {"2025-12-31T17:00:00Z", "Thu 1 Jan, 00:00 WIB"},
      {"2024-02-28T20:30:00Z", "Thu 29 Feb, 03:30 WIB"},
      {"2025-03-15T01:02:03Z", "Sat 15 Mar, 08:02 WIB"},
      {"2025-07-08T00:00:00Z", "Tue 8 Jul, 07:00 WIB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utc);
    std::int64_t milliseconds = 0;
    ASSERT_TRUE(ParseUtcTimestamp(c.utc, &milliseconds));
    EXPECT_EQ(FormatWibStartTime(milliseconds), c.shown);
  }
}

TEST(CountdownFor, RoundsPartialSecondsUp) {
  struct Case {
    std::int64_t remaining;
    Countdown expected;
  };
  const Case cases[] = {
      {1, {0, 0, 0, 1}},
      {999, {0, 0, 0, 1}},
      {1000, {0, 0, 0, 1}},
      {1001, {0, 0, 0, 2}},
      {59 * 60000, {0, 0, 59, 0}},
      {3600000, {0, 1, 0, 0}},
      {86400000, {1, 0, 0, 0}},
      {86400000 + 3723000, {1, 1, 2, 3}},
      {10LL * 86400000 - 1, {10, 0, 0, 0}},
      {0, {0, 0, 0, 0}},
      {-5000, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    const Countdown countdown = CountdownFor(c.remaining);
    EXPECT_EQ(countdown.days, c.expected.days);
    EXPECT_EQ(countdown.hours, c.expected.hours);
    EXPECT_EQ(countdown.minutes, c.expected.minutes);
    EXPECT_EQ(countdown.seconds, c.expected.seconds);
  }
}

// A club-war state as the window keeps it, driven through its messages.
class ClubWarStateTest : public ::testing::Test {
 protected:
  ClubWarStateTest() { state_.url = "https://example.org/api/club-war"; }

  void Receive(bool ok, bool hasNext, std::int64_t serverNow, std::int64_t nextStart,
               std::uint64_t tick) {
    auto schedule = std::make_unique<ClubWarSchedule>();
    schedule->hasNext = hasNext;
    schedule->serverNow = serverNow;
    schedule->nextStart = nextStart;
    Message message{kMsgClubWarSchedule, ok ? 1u : 0u, std::move(schedule)};
    ApplyClubWarResult(&state_, std::move(message), tick);
  }

  ClubWarState state_;
};

TEST_F(ClubWarStateTest, WalksThroughTheDisplayStates) {
  EXPECT_EQ(DisplayStateOf(state_, 0), ClubWarDisplay::kChecking);
  EXPECT_EQ(DisplayText(ClubWarDisplay::kChecking), "Checking the schedule\xE2\x80\xA6");

  MarkClubWarFetchStarted(&state_, 1000);
  EXPECT_TRUE(state_.fetchRunning);
  Receive(false, false, 0, 0, 2000);
  EXPECT_FALSE(state_.fetchRunning);
  EXPECT_EQ(DisplayStateOf(state_, 2000), ClubWarDisplay::kUnavailable);
  EXPECT_EQ(DisplayText(ClubWarDisplay::kUnavailable), "Schedule unavailable");

  Receive(true, true, k2025June1_13h - 10000, k2025June1_13h, 5000);
  EXPECT_EQ(DisplayStateOf(state_, 5000), ClubWarDisplay::kCountingDown);
  EXPECT_EQ(CountdownSubtitle(state_), "Trading Hole");
  EXPECT_EQ(RemainingTime(state_, 5000), 10000);
  EXPECT_EQ(RemainingTime(state_, 14999), 1);
  EXPECT_EQ(DisplayStateOf(state_, 14999), ClubWarDisplay::kCountingDown);
  EXPECT_EQ(DisplayStateOf(state_, 15000), ClubWarDisplay::kStarting);
  EXPECT_EQ(DisplayText(ClubWarDisplay::kStarting), "Club War is starting now");

  // A failed fetch keeps the countdown from the last good schedule.
  Receive(false, false, 0, 0, 6000);
  EXPECT_EQ(DisplayStateOf(state_, 6000), ClubWarDisplay::kCountingDown);
  EXPECT_EQ(RemainingTime(state_, 6000), 9000);
  EXPECT_EQ(CountdownSubtitle(state_), "Last known schedule");

  Receive(true, false, k2025June1_13h, 0, 7000);
  EXPECT_EQ(DisplayStateOf(state_, 7000), ClubWarDisplay::kNoneScheduled);
  EXPECT_EQ(DisplayText(ClubWarDisplay::kNoneScheduled), "No Club War is scheduled");
}

TEST_F(ClubWarStateTest, SuccessWithoutARecordCountsAsFailure) {
  ApplyClubWarResult(&state_, Message{kMsgClubWarSchedule, 1, nullptr}, 10);
  EXPECT_EQ(state_.fetchState, 2);
  EXPECT_FALSE(state_.haveData);
}

TEST_F(ClubWarStateTest, StartsEarlyFetchesOnlyWhenDue) {
  // Started at tick 100000, the war begins 10 s after the answer at tick 100500.
  MarkClubWarFetchStarted(&state_, 100000);
  Receive(true, true, k2025June1_13h - 10000, k2025June1_13h, 100500);
  EXPECT_FALSE(ShouldStartEarlyFetch(state_, 110499));  // still counting down
  EXPECT_FALSE(ShouldStartEarlyFetch(state_, 130000));  // started, but only 30 s since the fetch
  EXPECT_TRUE(ShouldStartEarlyFetch(state_, 130001));
  state_.fetchRunning = true;
  EXPECT_FALSE(ShouldStartEarlyFetch(state_, 130001));  // one fetch at a time
  state_.fetchRunning = false;
  state_.url.clear();
  EXPECT_FALSE(ShouldStartEarlyFetch(state_, 130001));  // feature off

  // After a failure the retry waits more than 60 s from the failed start.
  ClubWarState failed;
  failed.url = "https://example.org/api/club-war";
  MarkClubWarFetchStarted(&failed, 5000);
  ApplyClubWarResult(&failed, Message{kMsgClubWarSchedule, 0, nullptr}, 6000);
  EXPECT_FALSE(ShouldStartEarlyFetch(failed, 65000));
  EXPECT_TRUE(ShouldStartEarlyFetch(failed, 65001));
}

TEST_F(ClubWarStateTest, CountsDownFromTicksNotFromTheComputerClock) {
  // Only the tick enters the estimate: the same tick always gives the same
  // remaining time, whatever the computer's date says.
  Receive(true, true, k2025June1_13h - 3600000, k2025June1_13h, 50);
  EXPECT_EQ(EstimatedServerTime(state_, 50 + 1000), k2025June1_13h - 3599000);
  const Countdown countdown = CountdownFor(RemainingTime(state_, 50 + 1));
  EXPECT_EQ(countdown.minutes, 0u);
  EXPECT_EQ(countdown.hours, 1u);  // 3599.999 s round up to a full hour
}

}  // namespace
}  // namespace miren
