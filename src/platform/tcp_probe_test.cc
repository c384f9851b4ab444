#include "platform/tcp_probe.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/tcp_listener.h"

namespace miren::platform {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(ProbeTcpConnection, ReachesAListeningServerByAddressOrName) {
  testing::TcpListener listener;
  EXPECT_TRUE(ProbeTcpConnection("127.0.0.1", listener.port(), 3000));
  EXPECT_TRUE(ProbeTcpConnection("localhost", listener.port(), 3000));
}

TEST(ProbeTcpConnection, AClosedPortIsRefusedAtOnce) {
  const testing::RefusingPort refusing;
  const int port = refusing.port();
  ASSERT_NE(port, 0);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(ProbeTcpConnection("127.0.0.1", port, 3000));
  EXPECT_LT(MillisecondsSince(start), 2000);  // a refusal, not the time-out
}

TEST(ProbeTcpConnection, AServerThatNeverAnswersTimesOut) {
  testing::TcpListener listener;
  ASSERT_TRUE(listener.FillQueue());
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(ProbeTcpConnection("127.0.0.1", listener.port(), 400));
  EXPECT_GE(MillisecondsSince(start), 350);
}

TEST(ProbeTcpConnection, RejectsUnusableTargets) {
  testing::TcpListener listener;
  struct Case {
    const char* address;
    int port;
  };
  const Case cases[] = {
      {"127.0.0.1", 0},
      {"127.0.0.1", -1},
      {"127.0.0.1", 65536 + listener.port()},  // would wrap onto the listening port
      {"no-such-host.invalid", listener.port()},
      {"", listener.port()},
      {"::1", listener.port()},  // IPv4 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + std::to_string(c.port));
    EXPECT_FALSE(ProbeTcpConnection(c.address, c.port, 1000));
  }
}

}  // namespace
}  // namespace miren::platform
