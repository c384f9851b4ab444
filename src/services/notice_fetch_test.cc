#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "services/notice_feed.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"

namespace miren {
namespace {

constexpr char kNoticePath[] = "/launcher/notice.json";
constexpr char kFeed[] = R"({"items":[{"title":"Hello","level":"Event"}]})";

class NoticeFetchTest : public ::testing::Test {
 protected:
  Message Fetch(const std::string& url, std::uint32_t timeoutMs = kNoticeTimeoutMs) {
    EXPECT_TRUE(StartNoticeFetch(target_, url, timeoutMs));
    std::optional<Message> message = target_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(message.has_value());
    if (!message) return {};
    EXPECT_EQ(message->id, kMsgNoticeFeed);
    // A failure carries no list; a success always does.
    EXPECT_EQ(message->record != nullptr, message->wParam == 1);
    return std::move(*message);
  }
  Message Fetch() { return Fetch(server_.Url(kNoticePath)); }

  testing::TestHttpServer server_;
  std::shared_ptr<testing::QueueMessageTarget> target_ =
      std::make_shared<testing::QueueMessageTarget>();
};

TEST_F(NoticeFetchTest, DeliversTheParsedFeedAndAsksForJson) {
  server_.SetBody(kNoticePath, kFeed);
  Message message = Fetch();
  ASSERT_EQ(message.wParam, 1u);
  const auto* list = dynamic_cast<NoticeList*>(message.record.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->items.size(), 1u);
  EXPECT_EQ(list->items[0].title, u"Hello");
  EXPECT_EQ(list->items[0].kind, u"event");
  const std::optional<testing::RecordedRequest> request = server_.LastRequest(kNoticePath);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->headers.at("accept"), "application/json");
  EXPECT_EQ(request->headers.at("user-agent"), "TarvMirenLauncher/1.0");
}

TEST_F(NoticeFetchTest, OnlyStatus200Counts) {
  server_.SetBody(kNoticePath, kFeed);
  for (int status : {204, 304, 403, 404, 500}) {
    SCOPED_TRACE(status);
    testing::HttpBehaviour behaviour;
    behaviour.status = status;
    behaviour.statusBody = kFeed;
    server_.SetBehaviour(kNoticePath, behaviour);
    EXPECT_EQ(Fetch().wParam, 0u);
  }
}

TEST_F(NoticeFetchTest, FollowsRedirectsToTheFeed) {
  server_.SetBody("/moved.json", kFeed);
  testing::HttpBehaviour redirect;
  redirect.redirectTo = "/moved.json";
  server_.SetBehaviour(kNoticePath, redirect);
  EXPECT_EQ(Fetch().wParam, 1u);
}

TEST_F(NoticeFetchTest, ReadsAtMost65536Bytes) {
  std::string body = R"({"items":[]})";
  body.append(kMaxNoticeBodyBytes - body.size(), ' ');
  server_.SetBody(kNoticePath, body);
  EXPECT_EQ(Fetch().wParam, 1u);
  server_.SetBody(kNoticePath, body + " ");
  EXPECT_EQ(Fetch().wParam, 0u);
}

TEST_F(NoticeFetchTest, ABrokenTransferParsesWhatArrived) {
  const std::string feed = kFeed;
  struct Case {
    const char* name;
    size_t keep;  // body bytes sent before the connection closes
    std::uintptr_t wParam;
  };
  const Case cases[] = {
      {"the whole document arrived", feed.size(), 1},
      {"cut inside the document", feed.size() - 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.SetBody(kNoticePath, feed + std::string(100, ' '));
    testing::HttpBehaviour broken;
    broken.truncateAt = c.keep;
    broken.truncateKeepsLength = true;  // the announced length is never reached
    server_.SetBehaviour(kNoticePath, broken);
    EXPECT_EQ(Fetch().wParam, c.wParam);
  }
}

TEST_F(NoticeFetchTest, InvalidDocumentsFail) {
  for (const char* body : {"", "[]", "{\"items\":{}}", "<html></html>"}) {
    SCOPED_TRACE(body);
    server_.SetBody(kNoticePath, body);
    EXPECT_EQ(Fetch().wParam, 0u);
  }
}

TEST_F(NoticeFetchTest, AStalledServerFailsAfterTheTimeOut) {
  server_.SetBody(kNoticePath, kFeed);
  testing::HttpBehaviour stall;
  stall.stall = std::chrono::seconds(30);
  server_.SetBehaviour(kNoticePath, stall);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(server_.Url(kNoticePath), 300).wParam, 0u);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::seconds(15));
}

TEST(NoticeFetchDefaultsTest, TheFeedWaitsFourSecondsToConnectAndForBytes) {
  EXPECT_EQ(kNoticeTimeoutMs, 4000u);
}

TEST_F(NoticeFetchTest, AConnectionRefusedFails) {
  std::string url;
  {
    testing::TestHttpServer gone;
    url = gone.Url(kNoticePath);
  }
  EXPECT_EQ(Fetch(url).wParam, 0u);
}

TEST_F(NoticeFetchTest, RefusesFeedUrlsThatAreNotAllowed) {
  for (const char* url : {"http://example.org/notice.json", "https://", "file:///etc/passwd", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(StartNoticeFetch(target_, url));
  }
  EXPECT_FALSE(target_->Wait(std::chrono::milliseconds(100)).has_value());
}

TEST_F(NoticeFetchTest, AClosedWindowDropsTheList) {
  server_.SetBody(kNoticePath, kFeed);
  target_->SetRefuse(true);
  ASSERT_TRUE(StartNoticeFetch(target_, server_.Url(kNoticePath)));
  std::weak_ptr<testing::QueueMessageTarget> watched = target_;
  target_.reset();
  // The worker finished and let go of its target.
  EXPECT_TRUE(testing::WaitUntilReleased(watched, std::chrono::seconds(30)));
  EXPECT_EQ(server_.RequestCount(kNoticePath), 1);
}

}  // namespace
}  // namespace miren
