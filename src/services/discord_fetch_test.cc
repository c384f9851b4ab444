#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/image_codec.h"
#include "services/discord_widget.h"
#include "tests/support/http_test_server.h"
#include "tests/support/queue_target.h"

namespace miren {
namespace {

constexpr char kWidgetPath[] = "/api/guilds/123/widget.json";

std::string Png(int width, int height) {
  platform::Bitmap bitmap(width, height, platform::PixelFormat::kArgb);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, 0xFF20A040);
  }
  std::string png;
  std::string error;
  EXPECT_TRUE(platform::EncodePng(bitmap, &png, &error)) << error;
  return png;
}

class DiscordFetchTest : public ::testing::Test {
 protected:
  // Runs one fetch through the window state and returns the widget it posted.
  std::unique_ptr<DiscordWidget> Fetch() {
    EXPECT_TRUE(StartDiscordFetchFrom(&state_, target_, server_.Url(kWidgetPath)));
    EXPECT_TRUE(state_.fetchRunning);
    std::optional<Message> message = target_->Wait(std::chrono::seconds(60));
    EXPECT_TRUE(message.has_value());
    if (!message) return nullptr;
    EXPECT_EQ(message->id, kMsgDiscordWidget);
    EXPECT_EQ(message->wParam, 0u);
    auto* widget = dynamic_cast<DiscordWidget*>(message->record.release());
    EXPECT_NE(widget, nullptr);
    state_.fetchRunning = false;
    return std::unique_ptr<DiscordWidget>(widget);
  }

  testing::TestHttpServer server_;
  std::shared_ptr<testing::QueueMessageTarget> target_ =
      std::make_shared<testing::QueueMessageTarget>();
  DiscordState state_;
};

TEST_F(DiscordFetchTest, ReadsTheWidgetAndItsAvatars) {
  std::string members;
  for (int i = 0; i < 14; ++i) {
    const std::string avatar = "/avatars/" + std::to_string(i) + ".png";
    server_.SetBody(avatar, Png(128, 128));
    if (i > 0) members += ',';
    members += R"({"username":"m)" + std::to_string(i) + R"(","status":"online","avatar_url":")" +
               server_.Url(avatar) + "\"}";
  }
  server_.SetBody(kWidgetPath, R"({"id":"123","name":"Guild","instant_invite":"https://x/i",)"
                               R"("members":[)" +
                                   members + R"(],"presence_count":14})");
  std::unique_ptr<DiscordWidget> widget = Fetch();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->presenceCount, 14);
  EXPECT_EQ(widget->guildName, "Guild");
  EXPECT_EQ(widget->invite, "https://x/i");
  ASSERT_EQ(widget->members.size(), 14u);
  for (size_t i = 0; i < widget->members.size(); ++i) {
    SCOPED_TRACE(i);
    const platform::Bitmap& avatar = widget->members[i].avatar;
    if (i < kMaxDiscordAvatars) {
      EXPECT_EQ(avatar.width(), kDiscordAvatarSize);
      EXPECT_EQ(avatar.height(), kDiscordAvatarSize);
    } else {
      EXPECT_TRUE(avatar.empty());
    }
  }
  EXPECT_EQ(server_.RequestCount("/avatars/11.png"), 1);
  EXPECT_EQ(server_.RequestCount("/avatars/12.png"), 0);
}

TEST_F(DiscordFetchTest, ADisabledWidgetLeavesTheCountUnknown) {
  server_.SetBody(kWidgetPath, R"({"presence_count":5,"members":[{"username":"a"}]})");
  testing::HttpBehaviour forbidden;
  forbidden.status = 403;
  forbidden.statusBody = R"({"message": "Widget Disabled", "code": 50004})";
  server_.SetBehaviour(kWidgetPath, forbidden);
  std::unique_ptr<DiscordWidget> widget = Fetch();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->presenceCount, -1);
  EXPECT_TRUE(widget->members.empty());
}

TEST_F(DiscordFetchTest, BrokenAvatarsLeaveMembersWithoutPictures) {
  server_.SetBody("/bad.png", "not a picture");
  testing::HttpBehaviour missing;
  missing.status = 404;
  server_.SetBehaviour("/missing.png", missing);
  server_.SetBody(kWidgetPath, R"({"members":[{"username":"a","avatar_url":")" +
                                   server_.Url("/bad.png") +
                                   R"("},{"username":"b","avatar_url":")" +
                                   server_.Url("/missing.png") + R"("}],"presence_count":2})");
  std::unique_ptr<DiscordWidget> widget = Fetch();
  ASSERT_NE(widget, nullptr);
  ASSERT_EQ(widget->members.size(), 2u);
  EXPECT_TRUE(widget->members[0].avatar.empty());
  EXPECT_TRUE(widget->members[1].avatar.empty());
}

TEST_F(DiscordFetchTest, StartsOnlyWithAServerIdAndOneAtATime) {
  EXPECT_FALSE(StartDiscordFetch(&state_, target_, ""));
  EXPECT_FALSE(state_.fetchRunning);

  server_.SetBody(kWidgetPath, R"({"presence_count":1})");
  testing::HttpBehaviour slow;
  slow.stall = std::chrono::milliseconds(300);
  server_.SetBehaviour(kWidgetPath, slow);
  ASSERT_TRUE(StartDiscordFetchFrom(&state_, target_, server_.Url(kWidgetPath)));
  EXPECT_FALSE(StartDiscordFetchFrom(&state_, target_, server_.Url(kWidgetPath)));
  std::optional<Message> message = target_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(message.has_value());
  std::string invite;
  ApplyDiscordResult(&state_, &invite, std::move(*message));
  EXPECT_FALSE(state_.fetchRunning);
  EXPECT_EQ(state_.presenceCount, 1);
  EXPECT_EQ(server_.RequestCount(kWidgetPath), 1);
}

}  // namespace
}  // namespace miren
