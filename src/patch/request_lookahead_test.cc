#include "patch/request_lookahead.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(FilesInFlightPerWorkerTest, FollowsTheRoundTripWithinTheRunsBudget) {
  struct Case {
    std::uint32_t roundTripMs;
    std::int32_t workers;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0, 16, 1},     // not known yet, or a near server: one file at a time
      {9, 1, 1},      // below one step
      {10, 1, 2},     // one step: one file ahead
      {50, 1, 6},     //
      {50, 16, 4},    // 16 workers share 64
      {50, 32, 2},    //
      {50, 64, 1},    // the widest run already has 64 on their way
      {20, 16, 3},    // under the share, the round trip decides
      {1000, 1, 8},   // never more than 8 for one worker
      {1000, 10, 6},  // 64 / 10, rounded down
      {50, 0, 6},     // no workers counts as one
      {4294967295u, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roundTripMs << " ms, " << c.workers << " workers");
    EXPECT_EQ(FilesInFlightPerWorker(c.roundTripMs, c.workers), c.expected);
  }
}

}  // namespace
}  // namespace miren
