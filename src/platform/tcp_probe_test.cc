#include "platform/tcp_probe.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/tcp_probe_parts.h"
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

TEST(ResolveIpv4, TakesDottedAddressesAsTheyAreAndNamesFromTheResolver) {
  struct Case {
    const char* address;
    Ipv4Address expected;
  };
  const Case cases[] = {
      {"127.0.0.1", {127, 0, 0, 1}},
      {"10.200.3.45", {10, 200, 3, 45}},
      {"0.0.0.0", {0, 0, 0, 0}},
      {"255.255.255.255", {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Ipv4Address address{};
    ASSERT_TRUE(ResolveIpv4(c.address, &address));
    EXPECT_EQ(address, c.expected);
  }
  Ipv4Address local{};
  ASSERT_TRUE(ResolveIpv4("localhost", &local));
  EXPECT_EQ(local[0], 127);
}

TEST(ResolveIpv4, ALeadingZeroIsNeverReadAsDecimal) {
  // The system reads "010" as octal 8, if at all; taken as decimal the
  // probe would knock at another machine.
  for (const char* address : {"010.0.0.1", "10.0.0.010"}) {
    SCOPED_TRACE(address);
    Ipv4Address resolved{};
    if (ResolveIpv4(address, &resolved)) {
      EXPECT_NE(resolved, (Ipv4Address{10, 0, 0, 1}));
      EXPECT_NE(resolved, (Ipv4Address{10, 0, 0, 10}));
    }
  }
}

}  // namespace
}  // namespace miren::platform
