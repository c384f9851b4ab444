#include "config/launcher_settings.h"

#include <algorithm>

#include "common/build_settings.h"
#include "common/text.h"
#include "common/unicode.h"
#include "common/url_policy.h"
#include "platform/http.h"
#include "platform/paths.h"

namespace miren {
namespace {

constexpr char kNoticeFeedPath[] = "/launcher/notice.json";
constexpr char kClubWarPath[] = "/api/club-war";

std::string Trimmed(std::string_view text) { return std::string(TrimSpace(text)); }

bool IsDigitsOnly(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string BuiltInFeedUrl(std::string_view path) {
  std::string url = "https://";
  url.append(build_settings::kWebHost);
  url.append(path);
  return url;
}

// The configured URL, or the built-in one when the value read is empty.
std::string FeedUrl(const CIniDocument& ini, std::string_view section, std::string_view path) {
  std::string url = ini.GetString(section, "FeedUrl", "");
  if (url.empty()) url = BuiltInFeedUrl(path);
  return Trimmed(url);
}

void ReadParameterFile(const std::string& gameFolder, const WarningSink& warnings,
                       LauncherSettings* settings) {
  CIniDocument param;
  if (!param.Load(platform::NativePath(gameFolder, "param.ini"), warnings)) return;
  settings->gameTitle = param.GetString("ETC OPTION", "ClientWindowTitle", settings->gameTitle);
  settings->newsPageUrl = param.GetString("SERVER SET", "NewsPageURL", "");
  settings->loginServerAddress = param.GetString("SERVER SET", "LoginServerAddress", "");
  settings->loginServerPort = param.GetInt("SERVER SET", "LoginServerPort", 0);
}

}  // namespace

bool ParseLauncherNewsItem(const std::string& value, NoticeItem* item) {
  std::string fields[4];
  int count = 0;
  size_t position = 0;
  while (count < 4) {
    position = value.find_first_not_of('|', position);
    if (position == std::string::npos) break;
    const size_t end = value.find('|', position);
    fields[count++] = Trimmed(std::string_view(value).substr(
        position, end == std::string::npos ? std::string::npos : end - position));
    if (end == std::string::npos) break;
    position = end + 1;
  }
  if (fields[1].empty()) return false;
  item->kind = Utf8ToUtf16(fields[0]);
  item->title = Utf8ToUtf16(fields[1]);
  item->body = Utf8ToUtf16(fields[2]);
  item->link = fields[3];
  return true;
}

PatchServerSettings ReadPatchServerSettings(const CIniDocument& ini) {
  PatchServerSettings servers;
  servers.mirrors = ParseMirrorList(ini.GetString("Patch", "Mirrors", ""));
  servers.maxKBps = static_cast<std::uint32_t>(std::max(ini.GetInt("Patch", "MaxKBps", 0), 0));
  servers.delta = ini.GetInt("Patch", "Delta", 1) != 0;
  return servers;
}

void ApplyTransferRateFloor(const CIniDocument& ini) {
  const std::int32_t bytesPerSecond = ini.GetInt(
      "Patch", "MinBytesPerSecond", static_cast<std::int32_t>(platform::kDefaultMinBytesPerSecond));
  platform::SetTransferRateFloor(platform::TransferRateFloor{
      static_cast<std::uint32_t>(std::max(bytesPerSecond, 0)), platform::kSlowTransferWindowMs});
}

void LoadLauncherSettings(const std::string& gameFolder, const LauncherSettingsTarget& window,
                          const WarningSink& warnings) {
  LauncherSettings& settings = *window.settings;
  settings = LauncherSettings();
  ReadParameterFile(gameFolder, warnings, &settings);

  CIniDocument& ini = *window.launcherIni;
  ini.Load(platform::NativePath(gameFolder, "launcher\\launcher.ini"),
           warnings);  // failure: defaults

  settings.serverName = ini.GetString("Launcher", "ServerName", settings.gameTitle);
  settings.versionText = ini.GetString("Launcher", "Version", kDefaultVersionText);
  settings.maintenance = ini.GetInt("Launcher", "Maintenance", 0) != 0;

  settings.patchBaseUrl = Trimmed(ini.GetString("Patch", "Url", ""));
  settings.patchWorkerCount = ini.GetInt("Patch", "Threads", kDefaultPatchWorkers);
  settings.patchPublicKeys = Trimmed(ini.GetString("Patch", "PublicKey", ""));
  settings.patchServers = ReadPatchServerSettings(ini);
  ApplyTransferRateFloor(ini);
  if (IsWebUrl(settings.patchBaseUrl) && *window.patchPhase == kPatchPhaseNone) {
    *window.patchPhase = kPatchPhaseChecking;
  }

  settings.discordServerId = Trimmed(ini.GetString("Discord", "ServerId", ""));
  if (!IsDigitsOnly(settings.discordServerId)) settings.discordServerId.clear();

  std::string invite = ini.GetString("Discord", "Invite", "");
  if (!IsWebUrl(invite)) invite = ini.GetString("Links", "Discord", "");
  settings.discordInviteUrl = Trimmed(invite);

  for (int n = 1; n <= kMaxLauncherNews; ++n) {
    const std::string value = ini.GetString("News", "Item" + std::to_string(n), "");
    NoticeItem item;
    if (!value.empty() && ParseLauncherNewsItem(value, &item)) {
      settings.launcherNews.push_back(std::move(item));
    }
  }

  settings.eventTitle = ini.GetString("Event", "Title", "");
  settings.eventLine1 = ini.GetString("Event", "Line1", "");
  settings.eventLine2 = ini.GetString("Event", "Line2", "");
  settings.eventLink = ini.GetString("Event", "Link", "");

  PageLinks& links = settings.links;
  links.news = ini.GetString("Links", "News", "");
  links.event = ini.GetString("Links", "Event", "");
  links.guide = ini.GetString("Links", "Guide", "");
  links.support = ini.GetString("Links", "Support", "");
  links.instagram = Trimmed(ini.GetString("Links", "Instagram", ""));
  links.tikTok = Trimmed(ini.GetString("Links", "TikTok", ""));
  links.facebook = Trimmed(ini.GetString("Links", "Facebook", ""));
  links.youTube = Trimmed(ini.GetString("Links", "YouTube", ""));
  links.website = Trimmed(ini.GetString("Links", "Website", ""));
}

std::string NoticeFeedUrl(const CIniDocument& launcherIni) {
  return FeedUrl(launcherIni, "Notice", kNoticeFeedPath);
}

std::string ClubWarFeedUrl(const CIniDocument& launcherIni) {
  std::string url = FeedUrl(launcherIni, "ClubWar", kClubWarPath);
  return IsFeedUrlAllowed(url) ? url : std::string();
}

}  // namespace miren
