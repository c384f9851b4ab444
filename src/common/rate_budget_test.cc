#include "common/rate_budget.h"

#include <gtest/gtest.h>

#include <chrono>

namespace miren {
namespace {

using std::chrono::milliseconds;

// A clock that only moves when the budget sleeps (or the test says so).
struct FakeTime {
  RateBudget::Clock::time_point now{};
  int sleeps = 0;
  RateBudget::Time Hooks() {
    return {[this] { return now; },
            [this](RateBudget::Clock::duration d) {
              now += d;
              ++sleeps;
            }};
  }
  double Seconds(RateBudget::Clock::time_point start) const {
    return std::chrono::duration<double>(now - start).count();
  }
};

TEST(RateBudgetTest, SpendingTakesAsLongAsTheRateSaysWhoeverSpends) {
  struct Case {
    const char* name;
    std::uint64_t rate;
    std::uint64_t piece;
    int spenders;  // taking turns, as workers reading at once do
  };
  const Case cases[] = {
      {"one reader, 64 KiB reads", 100 * 1024, 65536, 1},
      {"four readers, 16 KiB reads", 100 * 1024, 16384, 4},
      {"reads larger than the burst", 10 * 1024, 65536, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    RateBudget budget(c.rate, time.Hooks());
    const auto start = time.now;
    std::uint64_t spent = 0;
    while (spent < c.rate * 10) {  // ten seconds' worth
      budget.Spend(c.piece);
      spent += c.piece;
    }
    // The first quarter second's worth comes at once; the rest at the rate.
    const double expected = static_cast<double>(spent) / static_cast<double>(c.rate) - 0.25;
    EXPECT_NEAR(time.Seconds(start), expected, 0.3);
  }
}

TEST(RateBudgetTest, AnIdleLinkBanksNoMoreThanTheBurst) {
  FakeTime time;
  RateBudget budget(4096, time.Hooks());
  time.now += std::chrono::seconds(60);  // a minute without reads
  const auto start = time.now;
  budget.Spend(4096 * 2);
  // Two seconds' worth after a minute idle: only the quarter second was banked.
  EXPECT_NEAR(time.Seconds(start), 1.75, 0.01);
}

TEST(RateBudgetTest, ACancelEndsTheWaitAtOnce) {
  FakeTime time;
  RateBudget budget(1024, time.Hooks());
  std::atomic<std::int32_t> cancel{1};
  const auto start = time.now;
  budget.Spend(1024 * 60, &cancel);  // a minute of debt
  EXPECT_EQ(time.sleeps, 0);
  EXPECT_EQ(time.now, start);
  // The debt stays: the next reader pays it.
  cancel.store(0);
  budget.Spend(1);
  EXPECT_GT(time.Seconds(start), 59.0);
}

}  // namespace
}  // namespace miren
