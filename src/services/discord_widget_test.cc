#include "services/discord_widget.h"

#include <gtest/gtest.h>

#include <map>

#include "common/build_settings.h"
#include "platform/image_codec.h"

namespace miren {
namespace {

// A PNG of the given size in one colour.
std::string MakePng(int width, int height, platform::Argb color) {
  platform::Bitmap bitmap(width, height, platform::PixelFormat::kArgb);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, color);
  }
  std::string png;
  std::string error;
  EXPECT_TRUE(platform::EncodePng(bitmap, &png, &error)) << error;
  return png;
}

// Serves avatar bytes from a table and records every URL asked for.
struct FakeAvatars {
  std::map<std::string, std::string> bodies;
  std::vector<std::string> asked;

  AvatarDownloader Downloader() {
    return [this](const std::string& url, std::string* bytes) {
      asked.push_back(url);
      auto found = bodies.find(url);
      if (found == bodies.end()) return false;
      *bytes = found->second;
      return true;
    };
  }
};

std::string Member(int i, const std::string& extra = "") {
  return "{\"id\":\"" + std::to_string(i) + "\",\"username\":\"user" + std::to_string(i) +
         "\",\"status\":\"online\",\"avatar_url\":\"https://cdn/a" + std::to_string(i) + ".png\"" +
         extra + "}";
}

TEST(ReadDiscordWidget, ReadsTheTopLevelFields) {
  struct Case {
    const char* name;
    std::string body;
    std::int32_t count;
    std::string invite;
    std::string guild;
  };
  const Case cases[] = {
      {"full widget",
       R"({"id":"1","name":"Miren Guild","instant_invite":"https:\/\/discord.gg\/abc","channels":[],)"
       R"("members":[],"presence_count":57})",
       57, "https://discord.gg/abc", "Miren Guild"},
      {"count with blanks and trailing junk", R"({"presence_count": 12abc ,"name":"G"})", 12, "",
       "G"},
      {"null count is not read", R"({"presence_count":null,"name":"G"})", -1, "", "G"},
      {"quoted count gives no digits", R"({"presence_count":"many"})", 0, "", ""},
      {"missing count", R"({"name":"G","instant_invite":null})", -1, "", "G"},
      {"absurd count saturates", R"({"presence_count":99999999999999999999})", INT32_MAX, "", ""},
      {"not JSON at all", "<html>Forbidden</html>", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAvatars avatars;
    DiscordWidget widget;
    ReadDiscordWidget(c.body, avatars.Downloader(), &widget);
    EXPECT_EQ(widget.presenceCount, c.count);
    EXPECT_EQ(widget.invite, c.invite);
    EXPECT_EQ(widget.guildName, c.guild);
    EXPECT_TRUE(widget.members.empty());
  }
}

TEST(ReadDiscordWidget, KeepsThirtyMembersAndAvatarsForTheFirstTwelve) {
  std::string body = R"({"name":"G","members":[)";
  for (int i = 0; i < 40; ++i) {
    if (i > 0) body += ',';
    body += Member(i);
  }
  body += R"(],"presence_count":40})";
  FakeAvatars avatars;
  for (int i = 0; i < 40; ++i) {
    avatars.bodies["https://cdn/a" + std::to_string(i) + ".png"] = MakePng(8, 8, 0xFF336699);
  }
  DiscordWidget widget;
  ReadDiscordWidget(body, avatars.Downloader(), &widget);
  ASSERT_EQ(widget.members.size(), kMaxDiscordMembers);
  EXPECT_EQ(widget.members.front().name, "user0");
  EXPECT_EQ(widget.members.back().name, "user29");
  ASSERT_EQ(avatars.asked.size(), kMaxDiscordAvatars);
  EXPECT_EQ(avatars.asked.back(), "https://cdn/a11.png");
  for (size_t i = 0; i < widget.members.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(widget.members[i].avatar.empty(), i >= kMaxDiscordAvatars);
  }
}

TEST(ReadDiscordWidget, ReadsMemberFields) {
  const std::string body =
      R"({"name":"G","members":[)"
      R"({"username":"Ann","status":"idle","game":{"name":"TARV Online"},"avatar_url":"u0"},)"
      R"({"username":"","status":"online","avatar_url":"u1"},)"
      R"({"username":"Bob","status":"dnd"},)"
      R"({"status":"online"},)"
      R"({"username":"C\"d","game":{"id":1}}],"presence_count":3})";
  FakeAvatars avatars;
  DiscordWidget widget;
  ReadDiscordWidget(body, avatars.Downloader(), &widget);
  ASSERT_EQ(widget.members.size(), 3u);
  EXPECT_EQ(widget.members[0].name, "Ann");
  EXPECT_EQ(widget.members[0].status, "idle");
  EXPECT_EQ(widget.members[0].game, "TARV Online");
  EXPECT_EQ(widget.members[1].name, "Bob");
  EXPECT_EQ(widget.members[1].status, "dnd");
  EXPECT_EQ(widget.members[1].game, "");
  EXPECT_EQ(widget.members[2].name, "C\"d");
  EXPECT_EQ(widget.members[2].game, "");  // a game object without a name
  // The member without a username still had its avatar asked for, then was dropped.
  EXPECT_EQ(avatars.asked, (std::vector<std::string>{"u0", "u1"}));
}

TEST(ReadDiscordWidget, ScalesAvatarsAndSkipsBadOnes) {
  const std::string body =
      R"({"members":[{"username":"big","avatar_url":"big"},{"username":"bad","avatar_url":"bad"},)"
      R"({"username":"empty","avatar_url":"empty"},{"username":"gone","avatar_url":"gone"}],)"
      R"("presence_count":4})";
  FakeAvatars avatars;
  avatars.bodies["big"] = MakePng(300, 200, 0x80FF0000);
  avatars.bodies["bad"] = "not an image";
  avatars.bodies["empty"] = "";
  DiscordWidget widget;
  ReadDiscordWidget(body, avatars.Downloader(), &widget);
  ASSERT_EQ(widget.members.size(), 4u);
  const platform::Bitmap& avatar = widget.members[0].avatar;
  ASSERT_FALSE(avatar.empty());
  EXPECT_EQ(avatar.width(), kDiscordAvatarSize);
  EXPECT_EQ(avatar.height(), kDiscordAvatarSize);
  EXPECT_EQ(avatar.format(), platform::PixelFormat::kPremultipliedArgb);
  const platform::Argb centre = avatar.GetPixel(32, 32);
  EXPECT_NEAR(static_cast<int>(centre >> 24), 0x80, 2);
  EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 0xFF, 3);
  EXPECT_TRUE(widget.members[1].avatar.empty());
  EXPECT_TRUE(widget.members[2].avatar.empty());
  EXPECT_TRUE(widget.members[3].avatar.empty());
}

TEST(DiscordWidgetUrl, IsAlwaysHttpsToTheApiHost) {
  EXPECT_EQ(DiscordWidgetUrl("123456789"), "https://" +
                                               std::string(build_settings::kDiscordApiHost) +
                                               "/api/guilds/123456789/widget.json");
}

std::unique_ptr<DiscordWidget> Widget(std::int32_t count, std::string invite, std::string guild,
                                      std::vector<std::string> names) {
  auto widget = std::make_unique<DiscordWidget>();
  widget->presenceCount = count;
  widget->invite = std::move(invite);
  widget->guildName = std::move(guild);
  for (std::string& name : names)
    widget->members.push_back(DiscordMember{std::move(name), "online", "", {}});
  return widget;
}

TEST(ApplyDiscordResult, KeepsTheLastGoodMembersAfterAFailure) {
  DiscordState state;
  std::string invite;
  state.fetchRunning = true;
  EXPECT_FALSE(ApplyDiscordResult(
      &state, &invite, Message{kMsgDiscordWidget, 0, Widget(5, "", "Guild", {"a", "b"})}));
  EXPECT_FALSE(state.fetchRunning);
  EXPECT_EQ(state.presenceCount, 5);
  EXPECT_EQ(state.guildName, "Guild");
  ASSERT_EQ(state.members.size(), 2u);

  state.fetchRunning = true;
  ApplyDiscordResult(&state, &invite, Message{kMsgDiscordWidget, 0, Widget(-1, "", "", {"x"})});
  EXPECT_FALSE(state.fetchRunning);
  EXPECT_EQ(state.presenceCount, -1);
  EXPECT_EQ(state.members.size(), 2u);
  EXPECT_EQ(state.guildName, "Guild");

  // A good answer without a guild name keeps the known name; an empty list empties.
  ApplyDiscordResult(&state, &invite, Message{kMsgDiscordWidget, 0, Widget(0, "", "", {})});
  EXPECT_EQ(state.presenceCount, 0);
  EXPECT_TRUE(state.members.empty());
  EXPECT_EQ(state.guildName, "Guild");
}

TEST(ApplyDiscordResult, AdoptsTheWidgetInviteOnlyWithoutAConfiguredOne) {
  struct Case {
    std::string configured;
    std::string received;
    bool adopted;
    std::string result;
  };
  const Case cases[] = {
      {"", "https://discord.gg/new", true, "https://discord.gg/new"},
      {"discord.gg/typo", "https://discord.gg/new", true, "https://discord.gg/new"},
      {"https://discord.gg/mine", "https://discord.gg/new", false, "https://discord.gg/mine"},
      {"", "", false, ""},
      {"", "javascript:alert(1)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured + " <- " + c.received);
    DiscordState state;
    std::string invite = c.configured;
    // Even a failed fetch may bring the invite.
    EXPECT_EQ(ApplyDiscordResult(&state, &invite,
                                 Message{kMsgDiscordWidget, 0, Widget(-1, c.received, "", {})}),
              c.adopted);
    EXPECT_EQ(invite, c.result);
  }
}

}  // namespace
}  // namespace miren
