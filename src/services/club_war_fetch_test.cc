#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "services/club_war.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"

namespace miren {
namespace {

constexpr char kClubWarPath[] = "/api/club-war";
constexpr char kDocument[] =
    R"({"now":"2025-06-01T12:00:00.000Z","nextAt":"2025-06-01T13:00:00.000Z"})";

class ClubWarFetchTest : public ::testing::Test {
 protected:
  // Fetches the schedule once and returns its message.
  Message Fetch() {
    EXPECT_TRUE(StartClubWarFetch(target_, server_.Url(kClubWarPath)));
    std::optional<Message> message = target_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(message.has_value());
    if (!message) return {};
    EXPECT_EQ(message->id, kMsgClubWarSchedule);
    EXPECT_NE(dynamic_cast<ClubWarSchedule*>(message->record.get()), nullptr);
    return std::move(*message);
  }

  testing::TestHttpServer server_;
  std::shared_ptr<testing::QueueMessageTarget> target_ =
      std::make_shared<testing::QueueMessageTarget>();
};

TEST_F(ClubWarFetchTest, ReadsTheScheduleFromTheServer) {
  server_.SetBody(kClubWarPath, kDocument);
  Message message = Fetch();
  EXPECT_EQ(message.wParam, 1u);
  const auto* schedule = dynamic_cast<ClubWarSchedule*>(message.record.get());
  ASSERT_NE(schedule, nullptr);
  EXPECT_TRUE(schedule->hasNext);
  EXPECT_EQ(schedule->nextStart - schedule->serverNow, 3600000);
}

TEST_F(ClubWarFetchTest, FailuresStillCarryARecord) {
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  const std::string padded = std::string(kDocument) + std::string(4097 - sizeof kDocument + 1, ' ');
  const Case cases[] = {
      {"not found", kDocument, 404},
      {"server error", kDocument, 500},
      {"empty body", "", 0},
      {"4097 bytes", padded, 0},
      {"start in the past", R"({"now":"2025-06-01T14:00:00Z","nextAt":"2025-06-01T13:00:00Z"})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetBody(kClubWarPath, c.body);
    testing::HttpBehaviour behaviour;
    behaviour.status = c.status;
    server_.SetBehaviour(kClubWarPath, behaviour);
    EXPECT_EQ(Fetch().wParam, 0u);
  }
}

TEST_F(ClubWarFetchTest, ABodyOf4096BytesIsRead) {
  std::string body = kDocument;
  body.append(4096 - body.size(), ' ');
  server_.SetBody(kClubWarPath, body);
  EXPECT_EQ(Fetch().wParam, 1u);
}

TEST_F(ClubWarFetchTest, RefusesFeedUrlsThatAreNotAllowed) {
  for (const char* url : {"http://example.org/api/club-war", "https://", "ftp://127.0.0.1/x", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(StartClubWarFetch(target_, url));
  }
  EXPECT_FALSE(target_->Wait(std::chrono::milliseconds(100)).has_value());
  EXPECT_EQ(server_.TotalRequests(), 0);
}

TEST_F(ClubWarFetchTest, TheWindowStateAllowsOneFetchAtATime) {
  server_.SetBody(kClubWarPath, kDocument);
  testing::HttpBehaviour slow;
  slow.stall = std::chrono::milliseconds(300);
  server_.SetBehaviour(kClubWarPath, slow);
  ClubWarState state;
  state.url = server_.Url(kClubWarPath);
  ASSERT_TRUE(BeginClubWarFetch(&state, target_, 1000));
  EXPECT_TRUE(state.fetchRunning);
  EXPECT_EQ(state.fetchStartTick, 1000u);
  EXPECT_FALSE(BeginClubWarFetch(&state, target_, 2000));
  std::optional<Message> message = target_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(message.has_value());
  ApplyClubWarResult(&state, std::move(*message), 5000);
  EXPECT_FALSE(state.fetchRunning);
  EXPECT_EQ(state.fetchState, 1);
  EXPECT_EQ(state.receiptTick, 5000u);
  EXPECT_EQ(DisplayStateOf(state, 5000), ClubWarDisplay::kCountingDown);
  EXPECT_EQ(server_.RequestCount(kClubWarPath), 1);

  ClubWarState off;  // no URL: the feature is off
  EXPECT_FALSE(BeginClubWarFetch(&off, target_, 1000));
  EXPECT_FALSE(off.fetchRunning);
}

}  // namespace
}  // namespace miren
