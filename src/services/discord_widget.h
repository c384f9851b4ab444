// The community's Discord presence, from Discord's public guild widget: the
// online count, the invite, the guild's name and the first members with
// their status, game and a small avatar. Fetched on a worker thread and
// handed to the window with kMsgDiscordWidget.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_target.h"
#include "platform/bitmap.h"

namespace miren {

inline constexpr size_t kMaxDiscordMembers = 30;
inline constexpr size_t kMaxDiscordAvatars = 12;  // only the first members of the document
inline constexpr int kDiscordAvatarSize = 64;

struct DiscordMember {
  std::string name;         // never empty
  std::string status;       // Discord sends online, idle or dnd
  std::string game;         // may be empty
  platform::Bitmap avatar;  // 64 x 64, premultiplied ARGB; empty when there is none
};

struct DiscordWidget final : MessageRecord {
  std::int32_t presenceCount = -1;  // -1: the fetch failed
  std::string invite;
  std::string guildName;
  std::vector<DiscordMember> members;
};

// Downloads an avatar image; false when it cannot.
using AvatarDownloader = std::function<bool(const std::string& url, std::string* bytes)>;

// Fills `widget` from a widget document. Avatars of the first 12 members of
// the document are downloaded with `download`, decoded and scaled to 64 x 64;
// a member without a username is dropped with its avatar. Without
// "presence_count" the count stays -1.
void ReadDiscordWidget(std::string_view body, const AvatarDownloader& download,
                       DiscordWidget* widget);

// "https://" + Discord's API host + "/api/guilds/<id>/widget.json".
std::string DiscordWidgetUrl(std::string_view serverId);

// What the window keeps for the Discord card and panel; only the window
// thread touches it.
struct DiscordState {
  bool fetchRunning = false;
  std::int32_t presenceCount = -1;  // -1 until a fetch succeeds and after a failed one
  bool lastFetchFailed = false;     // the latest answer was a failure
  std::string guildName;
  std::vector<DiscordMember> members;  // the last good list
};

// Does nothing while a fetch runs or without a server id. Otherwise marks the
// fetch running and starts the worker; true when it started.
bool StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget> target,
                       const std::string& serverId);
// The same towards any widget URL (tests use a loopback server).
bool StartDiscordFetchFrom(DiscordState* state, std::shared_ptr<MessageTarget> target,
                           const std::string& widgetUrl);

// Takes the result of kMsgDiscordWidget. A failed fetch keeps the members
// and the guild name. When `inviteUrl` is not a web URL and the widget's
// invite is, the invite is adopted: the result is then true, and the window
// rebuilds its layout.
bool ApplyDiscordResult(DiscordState* state, std::string* inviteUrl, Message message);

}  // namespace miren
