#include "services/discord_widget.h"

#include <algorithm>
#include <cstdint>

#include "common/build_settings.h"
#include "common/url_policy.h"
#include "platform/canvas.h"
#include "platform/http.h"
#include "platform/image_codec.h"
#include "platform/worker_thread.h"
#include "services/json_scanners.h"
#include "services/json_text.h"

namespace miren {
namespace {

// The number at the start of the raw text: leading blanks skipped, reading
// stops at the first non-digit; no digits give 0.
std::int32_t LeadingNumber(std::string_view raw) {
  size_t i = 0;
  while (i < raw.size() && IsJsonSpace(raw[i])) ++i;
  std::int64_t number = 0;
  for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i) {
    // Saturates instead of overflowing on absurd counts.
    number = std::min<std::int64_t>(number * 10 + (raw[i] - '0'), INT32_MAX);
  }
  return static_cast<std::int32_t>(number);
}

// A field's value, or empty when FindRawField does not find one (a raw null
// among them).
std::string RawFieldOrEmpty(std::string_view text, std::string_view key) {
  std::string value;
  return FindRawField(text, key, &value) ? value : std::string();
}

platform::Bitmap LoadAvatar(const std::string& url, const AvatarDownloader& download) {
  std::string bytes;
  if (!download(url, &bytes) || bytes.empty()) return {};
  platform::Bitmap image;
  std::string error;
  if (!platform::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                             &image, &error)) {
    return {};
  }
  return platform::ScaleBitmap(image, kDiscordAvatarSize, kDiscordAvatarSize,
                               platform::PixelFormat::kPremultipliedArgb);
}

}  // namespace

void ReadDiscordWidget(std::string_view body, const AvatarDownloader& download,
                       DiscordWidget* widget) {
  std::string raw;
  if (FindRawField(body, "presence_count", &raw)) widget->presenceCount = LeadingNumber(raw);
  widget->invite = RawFieldOrEmpty(body, "instant_invite");
  widget->guildName = RawFieldOrEmpty(body, "name");  // the first "name": the guild's own

  const std::vector<std::string> members = SplitObjectArray(body, "members");
  for (size_t i = 0; i < members.size() && i < kMaxDiscordMembers; ++i) {
    const std::string& text = members[i];
    DiscordMember member;
    member.name = RawFieldOrEmpty(text, "username");
    member.status = RawFieldOrEmpty(text, "status");
    const size_t game = text.find("\"game\"");
    if (game != std::string::npos) {
      member.game = RawFieldOrEmpty(std::string_view(text).substr(game), "name");
    }
    std::string avatarUrl;
    if (FindRawField(text, "avatar_url", &avatarUrl) && i < kMaxDiscordAvatars) {
      member.avatar = LoadAvatar(avatarUrl, download);
    }
    if (!member.name.empty()) widget->members.push_back(std::move(member));
  }
}

std::string DiscordWidgetUrl(std::string_view serverId) {
  std::string url = "https://";
  url.append(build_settings::kDiscordApiHost);
  url.append("/api/guilds/");
  url.append(serverId);
  url.append("/widget.json");
  return url;
}

bool StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget> target,
                       const std::string& serverId) {
  if (serverId.empty()) return false;
  return StartDiscordFetchFrom(state, std::move(target), DiscordWidgetUrl(serverId));
}

bool StartDiscordFetchFrom(DiscordState* state, std::shared_ptr<MessageTarget> target,
                           const std::string& widgetUrl) {
  if (state->fetchRunning) return false;
  state->fetchRunning = true;
  const bool started = platform::StartWorkerThread([target = std::move(target), widgetUrl] {
    auto widget = std::make_unique<DiscordWidget>();
    std::string body;
    std::string error;
    if (platform::HttpGetToString(widgetUrl, &body, &error)) {
      ReadDiscordWidget(
          body,
          [](const std::string& url, std::string* bytes) {
            std::string avatarError;
            return platform::HttpGetToString(url, bytes, &avatarError);
          },
          widget.get());
    }
    target->Post(Message{kMsgDiscordWidget, 0, std::move(widget)});
  });
  if (!started) state->fetchRunning = false;
  return started;
}

bool ApplyDiscordResult(DiscordState* state, std::string* inviteUrl, Message message) {
  state->fetchRunning = false;
  auto* widget = dynamic_cast<DiscordWidget*>(message.record.get());
  if (widget == nullptr) {
    state->presenceCount = -1;
    state->lastFetchFailed = true;
    return false;
  }
  state->presenceCount = widget->presenceCount;
  state->lastFetchFailed = widget->presenceCount < 0;
  bool inviteAdopted = false;
  if (!IsWebUrl(*inviteUrl) && IsWebUrl(widget->invite)) {
    *inviteUrl = widget->invite;
    inviteAdopted = true;
  }
  if (widget->presenceCount >= 0) {
    state->members = std::move(widget->members);
    if (!widget->guildName.empty()) state->guildName = widget->guildName;
  }
  return inviteAdopted;
}

}  // namespace miren
