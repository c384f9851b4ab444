// The whole state of the main window as plain data. Only the window thread
// reads or writes it; painting reads it and changes nothing. The numbers of
// PatchPhase and HitKind are shared with the painting code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure_kind.h"
#include "common/notice_item.h"
#include "config/background_placement.h"
#include "config/launcher_settings.h"
#include "gamefiles/ini_document.h"
#include "patch/manifest.h"
#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "services/club_war.h"
#include "services/discord_widget.h"
#include "services/server_probe.h"
#include "theme/theme_images.h"
#include "ui/render/window_layout.h"

namespace miren {

inline constexpr int kWindowWidth = 1100;
inline constexpr int kWindowHeight = 700;
// The corner ellipses of the window's rounded shape.
inline constexpr int kWindowCornerEllipse = 16;

enum class PatchPhase : std::int32_t {
  kNone = 0,             // no usable patch base URL; patching is off
  kChecking = 1,         // the manifest is fetched and nothing is known yet
  kOffline = 2,          // the manifest could not be fetched and none ever was
  kUpdateAvailable = 3,  // newer on the server or the game is missing (a run follows)
  kUpdating = 4,         // a patch run is active
  kFailed = 5,           // the last run failed, or a requested check could not reach the server
  kReady = 6,            // the game files match the server's version
};

enum class HitKind : std::int32_t {
  kSideTab = 0,        // index 0..4: Home, News, Event, Guide, Support
  kOptions = 1,        // options button
  kMinimize = 2,       // minimise button
  kClose = 3,          // close button
  kMainButton = 4,     // PLAY / UPDATE / RETRY
  kCheckButton = 5,    // full check of the game files
  kLinkRow = 6,        // news rows (index = row) and social icons (label set)
  kDiscordCard = 7,    // opens the Discord panel, or its link
  kDiscordJoin = 8,    // Discord panel join button
  kDiscordClose = 9,   // Discord panel close button
  kDiscordPanel = 10,  // Discord panel body: swallows clicks
  kBanner = 11,        // opens the current slide's link
  kBannerLeft = 12,    // previous slide
  kBannerRight = 13,   // next slide
  kBannerDot = 14,     // index = slide number
  kStatusLine = 15,    // the update bar's status after a failure: opens the support log
};

struct HitItem {
  platform::Rect rect;
  HitKind kind = HitKind::kSideTab;
  std::int32_t index = 0;  // position within its kind; 0 otherwise
  std::string link;        // opened by a click, when the kind opens links
  std::string label;       // social icon name ("Discord", "Instagram", ...); empty otherwise
  bool enabled = false;
};

// The last progress message of the patch run.
struct ProgressSnapshot {
  std::string path;  // manifest-relative path examined or downloaded
  std::int32_t fileIndex = 0;
  std::int32_t fileTotal = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
  bool checking = true;
};

struct SpeedSample {
  std::uint64_t tick = 0;  // 64-bit millisecond tick
  std::uint64_t bytes = 0;
};

// The transfer-speed meter of the update bar.
struct SpeedMeterState {
  std::vector<SpeedSample> samples;  // oldest first
  double speed = -1.0;               // bytes per second; negative: not measured
  std::uint64_t lastDataTick = 0;    // when the byte counter last changed
};

struct LauncherWindowState {
  // Settings.
  LauncherSettings settings;
  CIniDocument launcherIni;  // stays loaded for keys read on demand

  // Theme.
  ThemeImages theme;                        // logo, accent colour, background, gallery
  BackgroundPlacement backgroundPlacement;  // the framing of theme.background
  std::size_t slideIndex = 0;
  // The window's drawing scale (the monitor's, where the window fits at it):
  // the frame and both backgrounds are 1100 x 700 times it.
  float drawingScale = 1;
  platform::Bitmap composedBackground;  // the frame's size, premultiplied; empty until built
  platform::Bitmap blurredBackground;   // the frame's size, premultiplied; empty until built
  platform::Bitmap windowIcon;          // straight ARGB

  // Where the panels are; the hit list, the repaints and the painting
  // all follow it.
  WindowLayout layout = DefaultWindowLayout();

  // Hit list and pointer.
  std::vector<HitItem> hitItems;
  int hovered = -1;  // index into hitItems, -1 none
  int pressed = -1;  // index into hitItems, -1 none
  bool trackingLeave = false;
  bool discordPanelOpen = false;

  // Snapshot mode: the folder ending in '\'; empty for a normal window.
  std::string snapshotFolder;

  // Notice feed.
  std::string noticeFeedUrl;
  std::vector<NoticeItem> feedNotices;

  // Club war (url, fetch state, have-data, schedule, ticks, running flag).
  ClubWarState clubWar;

  // Login server (reachability -1 / 0 / 1, probe-running flag).
  ServerProbeState loginServer;

  // Discord (presence count, fetch-running, guild name, members).
  DiscordState discord;

  // Game.
  std::string gameFolder;  // native, ending in its separator
  bool gamePresent = false;

  // Patch.
  PatchPhase phase = PatchPhase::kNone;
  PatchManifest lastManifest;
  bool haveManifest = false;
  bool fullCheckPending = false;
  bool lastRunFullCheck = false;
  std::int32_t installedVersion = 0;  // launcher\version.txt
  std::string clientVersionText;
  std::string statusText;  // error text after a failed run, completion text after a good one
  FailureKind statusFailure = FailureKind::kNone;  // the kind of the failure in statusText
  bool oldLauncherLeft = false;

  std::uint64_t runStartTick = 0;  // when the running patch started, for the log

  // Progress of the running patch.
  ProgressSnapshot progress;
  SpeedMeterState speedMeter;
};

}  // namespace miren
