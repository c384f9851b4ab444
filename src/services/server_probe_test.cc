#include "services/server_probe.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/queue_target.h"
#include "tests/support/tcp_listener.h"

namespace miren {
namespace {

class ServerProbeTest : public ::testing::Test {
 protected:
  // Starts a probe and applies its one result; the reachability it leaves.
  int Probe(const std::string& address, int port,
            int timeoutMilliseconds = kServerProbeTimeoutMilliseconds) {
    EXPECT_TRUE(StartServerProbe(&state_, target_, address, port, timeoutMilliseconds));
    EXPECT_TRUE(state_.probeRunning);
    std::optional<Message> message = target_->Wait(std::chrono::seconds(20));
    EXPECT_TRUE(message.has_value());
    if (!message) return -2;
    EXPECT_EQ(message->id, kMsgServerProbe);
    EXPECT_EQ(message->record, nullptr);
    ApplyServerProbeResult(&state_, *message);
    EXPECT_FALSE(state_.probeRunning);
    return state_.reachability;
  }

  std::shared_ptr<testing::QueueMessageTarget> target_ =
      std::make_shared<testing::QueueMessageTarget>();
  ServerProbeState state_;
};

TEST_F(ServerProbeTest, ReportsReachableAndUnreachableServers) {
  EXPECT_EQ(state_.reachability, -1);
  testing::TcpListener listener;
  EXPECT_EQ(Probe("127.0.0.1", listener.port()), 1);
  EXPECT_EQ(Probe("127.0.0.1", testing::ClosedTcpPort()), 0);
  EXPECT_EQ(Probe("no-such-host.invalid", listener.port()), 0);
  EXPECT_EQ(Probe("localhost", listener.port()), 1);
}

TEST_F(ServerProbeTest, AServerThatNeverAnswersIsUnreachableAfterTheTimeOut) {
  testing::TcpListener listener;
  ASSERT_TRUE(listener.FillQueue());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Probe("127.0.0.1", listener.port(), 300), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
}

TEST(ServerProbeDefaultsTest, TheLoginServerHasThreeSecondsToAccept) {
  EXPECT_EQ(kServerProbeTimeoutMilliseconds, 3000);
}

TEST_F(ServerProbeTest, WithoutAnAddressOrPortNoThreadStarts) {
  struct Case {
    const char* address;
    int port;
  };
  for (const Case& c : {Case{"", 5000}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", -3}}) {
    SCOPED_TRACE(c.address);
    ServerProbeState state;
    EXPECT_FALSE(StartServerProbe(&state, target_, c.address, c.port));
    EXPECT_EQ(state.reachability, 0);
    EXPECT_FALSE(state.probeRunning);
  }
  EXPECT_FALSE(target_->Wait(std::chrono::milliseconds(100)).has_value());
}

TEST_F(ServerProbeTest, ARunningProbeIsNotDoubled) {
  testing::TcpListener listener;
  ASSERT_TRUE(listener.FillQueue());  // keeps the first probe busy
  ASSERT_TRUE(StartServerProbe(&state_, target_, "127.0.0.1", listener.port(), 300));
  EXPECT_FALSE(StartServerProbe(&state_, target_, "127.0.0.1", listener.port()));
  EXPECT_FALSE(StartServerProbe(&state_, target_, "", 0));
  EXPECT_EQ(state_.reachability, -1);  // the previous result stays while it runs
  ASSERT_TRUE(target_->Wait(std::chrono::seconds(20)).has_value());
  EXPECT_FALSE(target_->Wait(std::chrono::milliseconds(200)).has_value());
}

TEST_F(ServerProbeTest, AClosedWindowDropsTheResult) {
  testing::TcpListener listener;
  target_->SetRefuse(true);
  ASSERT_TRUE(StartServerProbe(&state_, target_, "127.0.0.1", listener.port()));
  std::weak_ptr<testing::QueueMessageTarget> watched = target_;
  target_.reset();  // the worker keeps the target alive until it has posted
  EXPECT_TRUE(testing::WaitUntilReleased(watched, std::chrono::seconds(20)));
}

}  // namespace
}  // namespace miren
