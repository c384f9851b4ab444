#include "ui/main/launcher_dlg.h"

#include <cstdio>

#include "common/url_policy.h"
#include "config/launcher_settings.h"
#include "patch/local_state.h"
#include "patch/manifest_fetch.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "services/notice_feed.h"
#include "theme/image_choice.h"
#include "theme/theme_images.h"
#include "ui/main/game_launch.h"
#include "ui/main/window_icon.h"
#include "ui/render/hit_items.h"
#include "ui/render/window_rules.h"

namespace miren {
namespace {

using platform::Point;
using platform::Rect;

constexpr std::uint32_t kServerProbePeriodMs = 15000;
constexpr std::uint32_t kGalleryPeriodMs = 6000;
constexpr std::uint32_t kDiscordPeriodMs = 120000;
constexpr std::uint32_t kPatchAndNoticesPeriodMs = 300000;
constexpr std::uint32_t kButtonAnimationPeriodMs = 50;
constexpr std::uint32_t kClubWarClockPeriodMs = 1000;
constexpr std::uint32_t kClubWarFetchPeriodMs = 300000;
constexpr std::uint32_t kSnapshotDelayMs = 6000;
constexpr std::uint32_t kCancelWaitMs = 3000;

constexpr char kCloseDuringUpdateQuestion[] = "An update is running. Close the launcher anyway?";
constexpr char kCannotReachUpdateServer[] = "Cannot reach the update server.";

bool IsBannerKind(HitKind kind) {
  return kind == HitKind::kBanner || kind == HitKind::kBannerLeft ||
         kind == HitKind::kBannerRight || kind == HitKind::kBannerDot;
}

// "s" unless the count is exactly 1.
const char* PluralSuffix(std::int32_t count) { return count == 1 ? "" : "s"; }

// The completion text: what changed, then how many old files went. The
// short form of the removals keeps the text within the status box's two lines.
std::string FinishedRunText(const LauncherWindowState& state, std::int32_t oldVersion,
                            const PatchResult& result, bool shortForm) {
  char text[160];
  if (oldVersion < result.version) {
    std::snprintf(text, sizeof text, "Updated to v%s.", state.clientVersionText.c_str());
  } else if (result.downloaded > 0 && shortForm && result.pruned > 0) {
    std::snprintf(text, sizeof text, "Done: %d updated, %d removed.", result.downloaded,
                  result.pruned);
    return text;
  } else if (result.downloaded > 0) {
    std::snprintf(text, sizeof text, "Done: %d file%s updated.", result.downloaded,
                  PluralSuffix(result.downloaded));
  } else {
    std::snprintf(text, sizeof text, "All game files are OK.");
  }
  std::string status = text;
  if (result.pruned > 0) {
    if (shortForm) {
      std::snprintf(text, sizeof text, " %d removed.", result.pruned);
    } else {
      std::snprintf(text, sizeof text, " %d old file%s removed.", result.pruned,
                    PluralSuffix(result.pruned));
    }
    status += text;
  }
  return status;
}

std::string ManifestUrlForLog(const std::string& baseUrl) {
  return platform::UrlWithoutUserInfo(platform::BuildFileUrl(baseUrl, "manifest.txt"));
}

bool FileExists(const std::string& path) {
  platform::FileAttributes attributes;
  return platform::GetFileAttributes(path, &attributes) && !attributes.isFolder;
}

}  // namespace

CLauncherDlg::CLauncherDlg(std::string gameFolder, LauncherServices& services,
                           LauncherDlgHooks hooks, WindowOpener openWindow)
    : services_(services), hooks_(std::move(hooks)), openWindow_(std::move(openWindow)) {
  state_.gameFolder = std::move(gameFolder);
}

// The patch run and the workers may still post; the window's target refuses
// them once the window is gone.
CLauncherDlg::~CLauncherDlg() = default;

bool CLauncherDlg::Create(std::string* error) {
  platform::WindowOptions options;
  options.width = kWindowWidth;
  options.height = kWindowHeight;
  options.caption = "Launcher";
  options.cornerEllipse = kWindowCornerEllipse;
  std::string reason;
  window_ = openWindow_(*this, options, &reason);
  if (!window_) {
    if (error != nullptr) *error = reason;
    return false;
  }
  target_ = window_->messageTarget();
  OnInitDialog();
  return true;
}

int CLauncherDlg::RunModal() {
  if (!window_) return platform::kDialogResultCancel;
  const int result = window_->RunModal();
  if (cancelOnClose_) services_.CancelPatchRun(kCancelWaitMs);
  return result;
}

void CLauncherDlg::OnInitDialog() {
  // Steps 2 to 4 (borderless, centred in the work area, rounded) are the
  // window's options.
  DeleteOldLauncher();

  std::int32_t phase = static_cast<std::int32_t>(state_.phase);
  LoadLauncherSettings(state_.gameFolder, {&state_.settings, &state_.launcherIni, &phase});
  state_.phase = static_cast<PatchPhase>(phase);
  LoadSettingsAndTheme();
  LogLine(hooks_.log, "window: game \"" + state_.settings.gameTitle + "\", patch server " +
                          (state_.settings.patchBaseUrl.empty()
                               ? std::string("none")
                               : platform::UrlWithoutUserInfo(state_.settings.patchBaseUrl)) +
                          ", " + std::to_string(state_.settings.patchWorkerCount) + " workers");
  state_.gamePresent = GameExecutableExists();
  state_.installedVersion = ReadLocalVersion(state_.gameFolder);
  state_.clientVersionText = ClientVersionText(state_);

  RebuildHitItems();
  // Pictures of snapshot mode keep the layout's own size.
  state_.drawingScale = state_.snapshotFolder.empty() ? window_->scale() : 1.0f;
  if (hooks_.buildBackgroundCache) hooks_.buildBackgroundCache(state_);

  services_.StartServerProbe(&state_.loginServer, target_, state_.settings.loginServerAddress,
                             state_.settings.loginServerPort);
  window_->StartTimer(kTimerServerProbe, kServerProbePeriodMs);
  if (state_.theme.gallery.size() >= 2) window_->StartTimer(kTimerGallery, kGalleryPeriodMs);
  if (!state_.settings.discordServerId.empty()) {
    services_.StartDiscordFetch(&state_.discord, target_, state_.settings.discordServerId);
    window_->StartTimer(kTimerDiscord, kDiscordPeriodMs);
  }
  if (!state_.snapshotFolder.empty()) {
    // Snapshot mode never patches, so it shows no check that never comes.
    state_.settings.patchBaseUrl.clear();
    if (state_.phase == PatchPhase::kChecking) state_.phase = PatchPhase::kNone;
  }
  bool patchTimerStarted = false;
  if (IsWebUrl(state_.settings.patchBaseUrl)) {
    StartManifestCheck();
    window_->StartTimer(kTimerPatchAndNotices, kPatchAndNoticesPeriodMs);
    patchTimerStarted = true;
  }
  state_.noticeFeedUrl = NoticeFeedUrl(state_.launcherIni);
  if (!state_.noticeFeedUrl.empty()) {
    services_.StartNoticeFetch(target_, state_.noticeFeedUrl);
    if (!patchTimerStarted) {
      window_->StartTimer(kTimerPatchAndNotices, kPatchAndNoticesPeriodMs);
    }
  }
  window_->StartTimer(kTimerButtonAnimation, kButtonAnimationPeriodMs);
  state_.clubWar.url = ClubWarFeedUrl(state_.launcherIni);
  if (!state_.clubWar.url.empty()) {
    StartClubWarFetchUnlessRunning();
    window_->StartTimer(kTimerClubWarFetch, kClubWarFetchPeriodMs);
  }
  window_->StartTimer(kTimerClubWarClock, kClubWarClockPeriodMs);
  if (!state_.snapshotFolder.empty()) {
    window_->MoveTo({-32000, -32000});
    window_->StartTimer(kTimerSnapshot, kSnapshotDelayMs);
  }
}

// The theme, the icon and the caption from the settings just read. Run again
// after a patch run, which may have brought param.ini and the theme.
void CLauncherDlg::LoadSettingsAndTheme() {
  const ThemeSettings themeSettings = ReadThemeSettings(state_.launcherIni);
  imagePack_ = CImagePack{};
  state_.theme = ThemeImages{};
  LoadThemeImages(state_.gameFolder, themeSettings, ImageChoiceClock::Now(), imagePack_,
                  &state_.theme);
  state_.backgroundPlacement =
      ReadBackgroundPlacement(state_.launcherIni, state_.theme.backgroundName);
  LoadGallery(state_.gameFolder, themeSettings, imagePack_, &state_.theme);
  if (state_.slideIndex >= state_.theme.gallery.size()) state_.slideIndex = 0;
  // The icon is the monogram on the theme's accent, so it is made once the
  // theme is known.
  state_.windowIcon = MakeWindowIcon(state_.theme.accentColor, state_.settings.serverName);
  window_->SetIcon(state_.windowIcon);
  window_->SetCaption(state_.settings.gameTitle + " - Launcher");
}

void CLauncherDlg::SetPhase(PatchPhase phase) {
  if (phase == state_.phase) return;
  state_.phase = phase;
  state_.statusText.clear();
  state_.statusFailure = FailureKind::kNone;
}

void CLauncherDlg::Failed(FailureKind kind, std::string text) {
  SetPhase(PatchPhase::kFailed);
  state_.statusFailure = kind;
  state_.statusText = std::move(text);
}

void CLauncherDlg::DeleteOldLauncher() {
  // Taken now: once a run has moved the running file aside, the system names
  // it by its new name, the ".old" one.
  executablePath_ = services_.ExecutablePath();
  if (executablePath_.empty()) return;
  const std::string old = executablePath_ + ".old";
  platform::DeleteFile(old);
  state_.oldLauncherLeft = FileExists(old);
}

bool CLauncherDlg::GameExecutableExists() const {
  return FileExists(state_.gameFolder + kGameExecutable);
}

void CLauncherDlg::StartClubWarFetchUnlessRunning() {
  if (state_.clubWar.url.empty() || state_.clubWar.fetchRunning) return;
  services_.StartClubWarFetch(&state_.clubWar, target_, services_.Tick());
}

void CLauncherDlg::RebuildHitItems() {
  state_.hitItems = BuildHitItems(state_);
  state_.hovered = -1;
}

// --- patching -------------------------------------------------------------

void CLauncherDlg::StartManifestCheck() {
  if (state_.phase == PatchPhase::kUpdating) return;
  if (!state_.haveManifest || state_.fullCheckPending) SetPhase(PatchPhase::kChecking);
  services_.StartManifestFetch(target_, state_.settings.patchBaseUrl,
                               {state_.settings.patchPublicKeys, state_.gameFolder},
                               state_.settings.patchServers);
  RepaintAll();
}

void CLauncherDlg::StartPatch(bool fullCheck) {
  SetPhase(PatchPhase::kUpdating);
  state_.lastRunFullCheck = fullCheck;
  state_.statusText.clear();
  state_.statusFailure = FailureKind::kNone;
  state_.progress = ProgressSnapshot{};
  state_.runStartTick = services_.Tick();
  LogLine(hooks_.log, std::string("update started") + (fullCheck ? " (full check)" : "") +
                          ": version " + std::to_string(state_.lastManifest.version) + ", " +
                          std::to_string(state_.lastManifest.files.size()) + " files");
  services_.StartPatchRun(target_, state_.settings.patchBaseUrl, state_.gameFolder,
                          state_.lastManifest, fullCheck, state_.settings.patchWorkerCount,
                          state_.settings.patchServers);
  RepaintAll();
}

void CLauncherDlg::OnManifestFetched(Message message) {
  if (state_.phase == PatchPhase::kUpdating) return;  // a run owns the phase
  auto* fetched = dynamic_cast<FetchedManifest*>(message.record.get());
  const std::string url = ManifestUrlForLog(state_.settings.patchBaseUrl);
  if (message.wParam == 1 && fetched != nullptr) {
    LogLine(hooks_.log, "manifest " + url + ": version " +
                            std::to_string(fetched->manifest.version) + ", " +
                            std::to_string(fetched->manifest.files.size()) + " files" +
                            (fetched->manifest.maintenance ? ", maintenance" : ""));
    state_.lastManifest = std::move(fetched->manifest);
    state_.haveManifest = true;
    const std::int32_t server = state_.lastManifest.version;
    if (state_.fullCheckPending) {
      state_.fullCheckPending = false;
      return StartPatch(true);
    }
    if (state_.phase == PatchPhase::kFailed && server <= state_.installedVersion &&
        state_.gamePresent) {
      // The failure stays on screen until the player retries.
    } else if (server > state_.installedVersion || !state_.gamePresent) {
      SetPhase(PatchPhase::kUpdateAvailable);
      return StartPatch(false);
    } else {
      SetPhase(PatchPhase::kReady);
      const bool removalsListed =
          !state_.lastManifest.removeList.empty() || !state_.lastManifest.pruneList.empty();
      if (server == state_.installedVersion && removalsListed &&
          ReadPrunedVersion(state_.gameFolder) < server) {
        return StartPatch(false);  // the run performs the pending removal
      }
    }
  } else if (fetched != nullptr && !fetched->refusal.empty()) {
    // A manifest that failed its checks: nothing of it is applied, and the
    // manifest the window held goes too, so a retry fetches again.
    LogLine(hooks_.log, "manifest " + url + " refused: " + fetched->refusal);
    state_.fullCheckPending = false;
    state_.haveManifest = false;
    state_.lastManifest = PatchManifest();
    Failed(FailureKind::kBadManifest, fetched->refusal);
  } else {
    LogLine(hooks_.log,
            "manifest " + url + " failed: " +
                (fetched != nullptr && !fetched->failure.text.empty() ? fetched->failure.text
                                                                      : std::string("no answer")));
    const FailureKind kind = fetched != nullptr && fetched->failure.kind != FailureKind::kNone
                                 ? fetched->failure.kind
                                 : FailureKind::kServerUnreachable;
    if (state_.fullCheckPending) {
      state_.fullCheckPending = false;
      Failed(kind, kCannotReachUpdateServer);
    } else if (!state_.haveManifest) {
      SetPhase(PatchPhase::kOffline);
    }
  }
  RepaintAll();
}

void CLauncherDlg::OnPatchProgress(Message message) {
  auto* progress = dynamic_cast<PatchProgress*>(message.record.get());
  if (progress == nullptr) return;
  if (hooks_.updateSpeedMeter) hooks_.updateSpeedMeter(state_, *progress, services_.Tick());
  state_.progress.path = progress->name;
  state_.progress.fileIndex = progress->index;
  state_.progress.fileTotal = progress->total;
  state_.progress.bytesDone = progress->bytesDone;
  state_.progress.bytesTotal = progress->bytesTotal;
  state_.progress.checking = progress->checking;
  RepaintPanel(PanelId::kUpdateBar);
}

void CLauncherDlg::OnPatchFinished(Message message) {
  auto* result = dynamic_cast<PatchResult*>(message.record.get());
  state_.gamePresent = GameExecutableExists();
  const std::string took = " in " + std::to_string(services_.Tick() - state_.runStartTick) + " ms";
  if (message.wParam == 1 && result != nullptr) {
    const std::int32_t oldVersion = state_.installedVersion;
    state_.installedVersion = result->version;
    state_.clientVersionText = ClientVersionText(state_);
    // The run may have brought the game's param.ini and the theme's images.
    std::int32_t ignoredPhase = 0;
    const std::string adoptedInvite = state_.settings.discordInviteUrl;
    LoadLauncherSettings(state_.gameFolder, {&state_.settings, &state_.launcherIni, &ignoredPhase});
    // An invite the widget brought stays until the settings name one.
    if (!IsWebUrl(state_.settings.discordInviteUrl)) {
      state_.settings.discordInviteUrl = adoptedInvite;
    }
    LoadSettingsAndTheme();
    RebuildHitItems();
    if (state_.theme.gallery.size() >= 2) window_->StartTimer(kTimerGallery, kGalleryPeriodMs);
    if (hooks_.buildBackgroundCache) hooks_.buildBackgroundCache(state_);
    SetPhase(PatchPhase::kReady);
    state_.statusText = FinishedRunText(state_, oldVersion, *result, /*shortForm=*/true);
    LogLine(hooks_.log, "update finished: " +
                            FinishedRunText(state_, oldVersion, *result, /*shortForm=*/false) +
                            " needed " + std::to_string(result->needed) + took);
  } else {
    const FailureKind kind = result != nullptr && result->failure != FailureKind::kNone
                                 ? result->failure
                                 : FailureKind::kOther;
    const std::string error = result != nullptr ? result->error : "";
    LogLine(hooks_.log, "update failed: " + error + took);
    Failed(kind, error);
  }
  message.record.reset();
  RepaintAll();
  if (state_.phase == PatchPhase::kReady) RestartIfLauncherReplaced();
}

// A run that replaced the launcher's own file left the old one as ".old":
// the new launcher takes over from here.
void CLauncherDlg::RestartIfLauncherReplaced() {
  if (state_.oldLauncherLeft) return;
  if (executablePath_.empty() || !FileExists(executablePath_ + ".old")) return;
  const platform::ProcessStart start = services_.StartProcess({executablePath_}, state_.gameFolder);
  if (start.started) window_->EndModal(platform::kDialogResultCancel);
}

void CLauncherDlg::OnNoticeFeed(Message message) {
  auto* list = dynamic_cast<NoticeList*>(message.record.get());
  if (list == nullptr) return;
  if (message.wParam == 1) {
    state_.feedNotices = std::move(list->items);
    RebuildHitItems();
    RepaintPanel(PanelId::kNews);
  }
}

void CLauncherDlg::OnMessage(Message message) {
  switch (message.id) {
    case kMsgServerProbe:
      ApplyServerProbeResult(&state_.loginServer, message);
      RepaintAll();
      return;
    case kMsgDiscordWidget:
      if (ApplyDiscordResult(&state_.discord, &state_.settings.discordInviteUrl,
                             std::move(message))) {
        RebuildHitItems();
      }
      RepaintAll();
      return;
    case kMsgManifestFetched:
      return OnManifestFetched(std::move(message));
    case kMsgPatchProgress:
      return OnPatchProgress(std::move(message));
    case kMsgPatchFinished:
      return OnPatchFinished(std::move(message));
    case kMsgNoticeFeed:
      return OnNoticeFeed(std::move(message));
    case kMsgClubWarSchedule:
      ApplyClubWarResult(&state_.clubWar, std::move(message), services_.Tick());
      RepaintPanel(PanelId::kClubWar);
      return;
    default:
      return;  // unknown: the record goes with the message
  }
}

// --- timers ---------------------------------------------------------------

void CLauncherDlg::OnTimer(int id) {
  switch (id) {
    case kTimerServerProbe:
      services_.StartServerProbe(&state_.loginServer, target_, state_.settings.loginServerAddress,
                                 state_.settings.loginServerPort);
      return;
    case kTimerGallery: {
      const HitItem* hovered = HitItemAt(state_, state_.hovered);
      if (hovered != nullptr && IsBannerKind(hovered->kind)) return;  // the player looks at it
      if (!state_.theme.gallery.empty()) {
        ShowSlide((state_.slideIndex + 1) % state_.theme.gallery.size());
      }
      return;
    }
    case kTimerDiscord:
      services_.StartDiscordFetch(&state_.discord, target_, state_.settings.discordServerId);
      return;
    case kTimerPatchAndNotices:
      if (IsWebUrl(state_.settings.patchBaseUrl) &&
          (state_.phase == PatchPhase::kOffline || state_.phase == PatchPhase::kUpdateAvailable ||
           state_.phase == PatchPhase::kReady)) {
        StartManifestCheck();
      }
      if (!state_.noticeFeedUrl.empty()) services_.StartNoticeFetch(target_, state_.noticeFeedUrl);
      return;
    case kTimerButtonAnimation:
      if (!window_->IsMinimized() && !state_.discordPanelOpen && CanLaunchGame(state_)) {
        RepaintPanel(PanelId::kMainButton);
      }
      return;
    case kTimerClubWarClock:
      if (!state_.clubWar.url.empty()) {
        if (!state_.clubWar.fetchRunning &&
            ShouldStartEarlyFetch(state_.clubWar, services_.Tick())) {
          StartClubWarFetchUnlessRunning();
        }
        if (!window_->IsMinimized() && !state_.discordPanelOpen) RepaintPanel(PanelId::kClubWar);
      }
      if (state_.phase == PatchPhase::kUpdating && !state_.progress.checking &&
          !window_->IsMinimized()) {
        RepaintPanel(PanelId::kUpdateBar);
      }
      return;
    case kTimerClubWarFetch:
      StartClubWarFetchUnlessRunning();
      return;
    case kTimerSnapshot:
      window_->StopTimer(kTimerSnapshot);
      if (hooks_.runSnapshots) {
        hooks_.runSnapshots(state_, *window_);
      } else {
        window_->EndModal(platform::kDialogResultCancel);
      }
      return;
    default:
      return;
  }
}

// --- pointer and keys -----------------------------------------------------

void CLauncherDlg::OnButtonDown(platform::MouseButton button, Point point) {
  if (button != platform::MouseButton::kLeft) return;
  const int hit = HitTest(state_, point);
  if (hit < 0) {
    // A miss on the open panel closes it. A miss elsewhere in the drag strip
    // never arrives here: the window moves instead (IsDragArea).
    if (state_.discordPanelOpen) {
      state_.discordPanelOpen = false;
      RepaintAll();
    }
    return;
  }
  state_.pressed = hit;
  window_->CaptureMouse();
  RepaintAll();
}

void CLauncherDlg::OnButtonUp(platform::MouseButton button, Point point) {
  if (button != platform::MouseButton::kLeft || state_.pressed < 0) return;
  const int pressed = state_.pressed;
  state_.pressed = -1;
  window_->ReleaseMouse();
  RepaintAll();
  // Only a release over the item that was pressed clicks it; the item is
  // copied, as the action may rebuild the list.
  if (HitTest(state_, point) != pressed) return;
  const HitItem item = state_.hitItems[static_cast<std::size_t>(pressed)];
  Click(item);
}

void CLauncherDlg::OnMouseMove(Point point) {
  if (!state_.trackingLeave) {
    window_->TrackMouseLeave();
    state_.trackingLeave = true;
  }
  const int hit = HitTest(state_, point);
  if (hit == state_.hovered) return;
  state_.hovered = hit;
  RepaintAll();
}

void CLauncherDlg::OnMouseLeave() {
  state_.trackingLeave = false;
  if (state_.hovered == -1 && state_.pressed == -1) return;
  state_.hovered = -1;  // the pressed item waits for the button to go up
  RepaintAll();
}

bool CLauncherDlg::IsDragArea(Point point) { return IsInDragStrip(state_, point); }

platform::CursorShape CLauncherDlg::CursorAt(Point point) {
  return HitTest(state_, point) >= 0 ? platform::CursorShape::kHand : platform::CursorShape::kArrow;
}

void CLauncherDlg::OnKey(platform::Key key) {
  if (key == platform::Key::kEnter) OnOK();
  if (key == platform::Key::kEscape) OnCancel();
}

void CLauncherDlg::OnCloseRequest() { OnCancel(); }

void CLauncherDlg::Click(const HitItem& item) {
  switch (item.kind) {
    case HitKind::kSideTab:
    case HitKind::kLinkRow:
    case HitKind::kDiscordJoin:
      if (IsWebUrl(item.link)) services_.OpenLink(item.link);
      return;
    case HitKind::kOptions:
      if (hooks_.runOptionsDialog) hooks_.runOptionsDialog(*window_, state_.theme.accentColor);
      return;
    case HitKind::kMinimize:
      window_->Minimize();
      return;
    case HitKind::kClose:
      return OnCancel();
    case HitKind::kMainButton:
      return OnMainButton();
    case HitKind::kCheckButton:
      return OnCheckButton();
    case HitKind::kDiscordCard:
      if (state_.settings.discordServerId.empty()) {
        if (IsWebUrl(item.link)) services_.OpenLink(item.link);
        return;
      }
      state_.discordPanelOpen = true;
      state_.hovered = -1;
      state_.pressed = -1;
      services_.StartDiscordFetch(&state_.discord, target_, state_.settings.discordServerId);
      RepaintAll();
      return;
    case HitKind::kDiscordClose:
      return CloseDiscordPanel();
    case HitKind::kDiscordPanel:
      // Swallows the click; after a failed fetch it asks again.
      if (state_.discord.lastFetchFailed && !state_.discord.fetchRunning) {
        services_.StartDiscordFetch(&state_.discord, target_, state_.settings.discordServerId);
        RepaintAll();
      }
      return;
    case HitKind::kStatusLine:
      services_.OpenFile(platform::NativePath(state_.gameFolder, "launcher\\launcher.log"));
      return;
    case HitKind::kBanner: {
      const std::string& link =
          state_.theme.gallery.empty()
              ? state_.settings.eventLink
              : state_.theme.gallery[state_.slideIndex % state_.theme.gallery.size()].link;
      if (IsWebUrl(link)) services_.OpenLink(link);
      return;
    }
    case HitKind::kBannerLeft:
    case HitKind::kBannerRight: {
      const std::size_t count = state_.theme.gallery.size();
      if (count == 0) return;
      const std::size_t step = item.kind == HitKind::kBannerLeft ? count - 1 : 1;
      return ShowSlide((state_.slideIndex + step) % count);
    }
    case HitKind::kBannerDot:
      if (item.index >= 0 && static_cast<std::size_t>(item.index) < state_.theme.gallery.size()) {
        ShowSlide(static_cast<std::size_t>(item.index));
      }
      return;
  }
}

void CLauncherDlg::OnMainButton() {
  switch (state_.phase) {
    case PatchPhase::kUpdateAvailable:
      return StartPatch(false);
    case PatchPhase::kFailed:
      if (state_.haveManifest) return StartPatch(state_.lastRunFullCheck);
      state_.fullCheckPending = state_.lastRunFullCheck;
      return StartManifestCheck();
    default:
      if (CanLaunchGame(state_)) LaunchGame();
      return;
  }
}

// The manifest is fetched again: the server may have changed since the last
// one (a maintenance that ended, a new version).
void CLauncherDlg::OnCheckButton() {
  state_.fullCheckPending = true;
  StartManifestCheck();
}

void CLauncherDlg::CloseDiscordPanel() {
  state_.discordPanelOpen = false;
  state_.hovered = -1;
  RepaintAll();
}

void CLauncherDlg::ShowSlide(std::size_t index) {
  state_.slideIndex = index;
  RepaintPanel(PanelId::kBanner);
}

// --- closing and the game ---------------------------------------------------

void CLauncherDlg::OnOK() {
  if (CanLaunchGame(state_)) LaunchGame();  // Enter never closes the window otherwise
}

void CLauncherDlg::OnCancel() {
  if (state_.discordPanelOpen) return CloseDiscordPanel();
  if (state_.phase == PatchPhase::kUpdating) {
    platform::MessageBoxRequest question;
    question.text = kCloseDuringUpdateQuestion;
    question.caption = state_.settings.gameTitle;
    question.buttons = platform::MessageBoxButtons::kYesNo;
    question.icon = platform::MessageBoxIcon::kQuestion;
    if (window_->ShowMessageBox(question) != platform::MessageBoxAnswer::kYes) return;
    // The answer may have taken a while: the run may have ended meanwhile.
    // The run is told to stop now and waited for once the window is hidden,
    // so the player never looks at a frozen window while it winds down.
    if (state_.phase == PatchPhase::kUpdating) {
      services_.CancelPatchRun(0);
      cancelOnClose_ = true;
      LogLine(hooks_.log, "update cancelled: the launcher was closed");
    }
  }
  for (int id = kTimerServerProbe; id <= kTimerClubWarFetch; ++id) window_->StopTimer(id);
  window_->EndModal(platform::kDialogResultCancel);
}

void CLauncherDlg::LaunchGame() {
  const std::string path = state_.gameFolder + kGameExecutable;
  std::string head;
  platform::ReadFileHead(path, 2, &head, nullptr);
  const std::vector<std::string> argv =
      GameCommandLine(state_.gameFolder, head, platform::RunsWindowsPrograms());
  const platform::ProcessStart start = services_.StartProcess(argv, state_.gameFolder);
  if (start.started) {
    LogLine(hooks_.log, "game started");
    window_->EndModal(platform::kDialogResultOk);
    return;
  }
  platform::MessageBoxRequest box;
  box.text = GameStartErrorText(start, state_.settings.gameTitle);
  LogLine(hooks_.log, "game start failed: " + box.text);
  box.caption = state_.settings.gameTitle;
  box.icon = platform::MessageBoxIcon::kError;
  window_->ShowMessageBox(box);
}

// --- painting -------------------------------------------------------------

void CLauncherDlg::OnPaint(platform::Bitmap& frame, const Rect& area) {
  if (hooks_.paint) hooks_.paint(state_, frame, area, services_.Tick());
}

void CLauncherDlg::OnScaleChanged(float scale) {
  if (!state_.snapshotFolder.empty()) return;
  state_.drawingScale = scale;
  if (hooks_.buildBackgroundCache) hooks_.buildBackgroundCache(state_);
}

void CLauncherDlg::Repaint(const Rect& area) { window_->Invalidate(area); }

void CLauncherDlg::RepaintPanel(PanelId id) { Repaint(RepaintArea(state_.layout, id)); }

void CLauncherDlg::RepaintAll() { window_->InvalidateAll(); }

}  // namespace miren
