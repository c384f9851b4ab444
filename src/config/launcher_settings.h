// The launcher's configuration: values borrowed from the game's "param.ini"
// (window title, news page, login server) and the launcher's own
// "launcher\launcher.ini". Both are read once, when the main window opens;
// the loaded launcher.ini stays available for keys other parts read later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/notice_item.h"
#include "common/warning_sink.h"
#include "gamefiles/ini_document.h"
#include "patch/patch_servers.h"

namespace miren {

inline constexpr char kDefaultGameTitle[] = "TARV Online";
inline constexpr char kDefaultVersionText[] = "1.0.0";
inline constexpr std::int32_t kDefaultPatchWorkers = 32;
inline constexpr int kMaxLauncherNews = 8;

// [Links] of launcher.ini.
struct PageLinks {
  // The side tabs' pages, as read.
  std::string news;
  std::string event;
  std::string guide;
  std::string support;
  // The header's social links, trimmed (the Discord one is the invite).
  std::string instagram;
  std::string tikTok;
  std::string facebook;
  std::string youTube;
  std::string website;
};

struct LauncherSettings {
  // From param.ini.
  std::string gameTitle = kDefaultGameTitle;
  std::string newsPageUrl;
  std::string loginServerAddress;
  std::int32_t loginServerPort = 0;  // no probe unless above 0
  // From launcher.ini.
  std::string serverName = kDefaultGameTitle;
  std::string versionText = kDefaultVersionText;
  bool maintenance = false;
  std::string patchBaseUrl;  // trimmed
  std::int32_t patchWorkerCount = kDefaultPatchWorkers;
  // Public keys a manifest must be signed with, blank-separated; empty:
  // manifests are not checked.
  std::string patchPublicKeys;
  PatchServerSettings patchServers;      // "[Patch] Mirrors", "MaxKBps" and "Delta"
  std::string discordServerId;           // trimmed, digits only, or empty
  std::string discordInviteUrl;          // trimmed
  std::vector<NoticeItem> launcherNews;  // up to 8, shown while the feed gave nothing
  std::string eventTitle;
  std::string eventLine1;
  std::string eventLine2;
  std::string eventLink;
  PageLinks links;
};

// Patch phases the settings loader moves between (the window owns the phase).
inline constexpr std::int32_t kPatchPhaseNone = 0;
inline constexpr std::int32_t kPatchPhaseChecking = 1;

// The part of the main window's state the settings loader fills.
struct LauncherSettingsTarget {
  LauncherSettings* settings = nullptr;
  CIniDocument* launcherIni = nullptr;  // stays loaded for later reads
  std::int32_t* patchPhase = nullptr;   // None becomes Checking with a web patch URL
};

// Reads "param.ini" and "launcher\launcher.ini" from the game folder (a
// native path ending in its separator). Files that cannot be read give the
// defaults; nothing is written. What the reader warns about goes to `warnings`.
void LoadLauncherSettings(const std::string& gameFolder, const LauncherSettingsTarget& window,
                          const WarningSink& warnings);

// Splits a configured news item "kind|title|body|link" into its fields
// (runs of '|' count as one separator, so empty fields shift the later ones
// forward); false when it has no title.
// Hands "[Patch] MinBytesPerSecond" (default 1024; 0 turns the floor off)
// to the HTTP layer, for the sessions opened afterwards: a transfer that
// stays slower for a minute fails like a time-out.
void ApplyTransferRateFloor(const CIniDocument& ini);

// "[Patch] Mirrors" (ParseMirrorList) and "[Patch] MaxKBps" (default 0, no cap).
PatchServerSettings ReadPatchServerSettings(const CIniDocument& ini);

bool ParseLauncherNewsItem(const std::string& value, NoticeItem* item);

// The feed URLs read from launcher.ini: the configured URL, or the built-in
// one on the project's web host when the setting is missing or empty, then
// trimmed. An empty result means no feed. The club-war URL is also emptied
// unless it passes IsFeedUrlAllowed.
std::string NoticeFeedUrl(const CIniDocument& launcherIni);
std::string ClubWarFeedUrl(const CIniDocument& launcherIni);

}  // namespace miren
