// What the main window dialog's tests share: services that only record,
// settings files, worker messages and a dialog on a fake window in a real
// game folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "patch/local_state.h"
#include "patch/manifest_fetch.h"
#include "platform/process.h"
#include "tests/support/fake_window.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/main/launcher_dlg.h"

namespace miren {

// Starts nothing: records what the window asked for.
class FakeServices final : public LauncherServices {
 public:
  // The clock stands still until a test changes `tick`, so nothing in a test depends on real time.
  std::uint64_t Tick() override { return tick; }
  std::string ExecutablePath() override { return executable; }
  // Sends no answer: a test plays the worker by passing a ManifestMessage to OnMessage. The list
  // grows by one URL per fetch, while the trust and mirrors are those of the latest call.
  void StartManifestFetch(std::shared_ptr<MessageTarget>, const std::string& url,
                          const ManifestTrust& trust, const PatchServerSettings& servers) override {
    manifestFetches.push_back(url);
    fetchTrust = trust;
    fetchMirrors = servers.mirrors;
  }
  // `patchRuns` keeps one entry per run, so its size is the number of runs; folder, version and
  // servers are overwritten by each call. The run ends when the test delivers a RunMessage.
  void StartPatchRun(std::shared_ptr<MessageTarget>, const std::string&, const std::string& folder,
                     const PatchManifest& manifest, bool fullCheck, std::int32_t,
                     const PatchServerSettings& servers) override {
    patchRuns.push_back(fullCheck);
    runServers = servers;
    runFolder = folder;
    runVersion = manifest.version;
  }
  // Answers true at once, without waiting out the timeout.
  bool CancelPatchRun(std::uint32_t timeoutMs) override {
    cancels.push_back(timeoutMs);
    return true;
  }
  // Sets the running flag in the window's own state, as a real start would. Further calls are not
  // counted until something clears that flag.
  void StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget>, const std::string&,
                        int) override {
    if (state->probeRunning) return;
    state->probeRunning = true;
    ++probes;
  }
  // Counts fetches started, not requests: a call during a fetch or with an empty id leaves the
  // count alone. The flag falls when the window handles the widget message.
  void StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget>,
                         const std::string& id) override {
    if (state->fetchRunning || id.empty()) return;
    state->fetchRunning = true;
    ++discordFetches;
  }
  void StartNoticeFetch(std::shared_ptr<MessageTarget>, const std::string&) override {
    ++noticeFetches;
  }
  // The guard comes before the mark, so a refused call leaves the recorded start time as it was.
  void StartClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget>,
                         std::uint64_t now) override {
    if (state->fetchRunning) return;
    MarkClubWarFetchStarted(state, now);
    ++clubWarFetches;
  }
  void OpenLink(const std::string& link) override { links.push_back(link); }
  void OpenFile(const std::string& path) override { files.push_back(path); }
  // `processes` and `processFolders` grow together, so one index names the same start in both. A
  // start is recorded even when `nextStart` reports a failure.
  platform::ProcessStart StartProcess(const std::vector<std::string>& argv,
                                      const std::string& folder) override {
    processes.push_back(argv);
    processFolders.push_back(folder);
    return nextStart;
  }

  std::uint64_t tick = 5'000'000;
  std::string executable;
  std::vector<std::string> manifestFetches;
  ManifestTrust fetchTrust;
  std::vector<std::string> fetchMirrors;
  PatchServerSettings runServers;
  std::vector<bool> patchRuns;  // the full-check flag of each
  std::string runFolder;
  std::int32_t runVersion = 0;
  std::vector<std::uint32_t> cancels;
  int probes = 0;
  int discordFetches = 0;
  int noticeFetches = 0;
  int clubWarFetches = 0;
  std::vector<std::string> links;
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> processes;
  std::vector<std::string> processFolders;
  // Starts succeed by default; a test sets the first member to false to act out a failed one.
  platform::ProcessStart nextStart{true, 0, false};
};

// With a patch URL the window asks for a manifest as soon as it is created. The notice and club
// war feeds are off.
inline constexpr char kPatchSettings[] =
    "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\n"
    "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n";
inline constexpr char kNoPatchSettings[] =
    "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n";

// Window coordinates that must lie inside the two buttons' hit items; if the layout moves, these
// have to follow.
inline constexpr platform::Point kMainButton{954, 626};
inline constexpr platform::Point kCheckButton{798, 626};

// The outcome travels in `wParam`, and the record is attached even for a failure, so a test can
// still set its refusal text. `removal` lists one path to prune.
inline Message ManifestMessage(bool ok, std::int32_t version, bool removal = false,
                               bool maintenance = false) {
  auto record = std::make_unique<FetchedManifest>();
  record->manifest.version = version;
  record->manifest.maintenance = maintenance;
  if (removal) record->manifest.pruneList.push_back("data\\old");
  Message message;
  message.id = kMsgManifestFetched;
  message.wParam = ok ? 1 : 0;
  message.record = std::move(record);
  return message;
}

// Leaves the record's failure kind at its default; a test that needs another sets it on the record
// before sending.
inline Message RunMessage(bool ok, std::int32_t version, std::int32_t downloaded = 0,
                          std::int32_t pruned = 0, std::string error = "") {
  auto record = std::make_unique<PatchResult>();
  record->version = version;
  record->downloaded = downloaded;
  record->pruned = pruned;
  record->error = std::move(error);
  Message message;
  message.id = kMsgPatchFinished;
  message.wParam = ok ? 1 : 0;
  message.record = std::move(record);
  return message;
}

// Settings and GamePresent prepare the folder and belong before Open, because Create reads it.
class LauncherDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named as on Windows, where "Launcher" would take the name of the
    // "launcher" folder (names there ignore case).
    services_.executable = folder_.Native("Launcher.exe");
    testing::WriteTestFile(folder_.path(), "Launcher.exe", "launcher");
  }

  void Settings(const std::string& ini) {
    testing::WriteTestFile(folder_.path(), "launcher/launcher.ini", ini);
  }
  void GamePresent(const std::string& contents = "#!/bin/sh\n") {
    testing::WriteTestFile(folder_.path(), "GameClient.exe", contents);
  }

  // The opener runs inside Create and notes the raw pointer before ownership passes to the dialog,
  // so `window_` is valid only as long as `dialog_` lives.
  CLauncherDlg& Open() {
    dialog_ = std::make_unique<CLauncherDlg>(
        folder_.path(), services_, LauncherDlgHooks{},
        [this](platform::WindowHandler& handler, const platform::WindowOptions& options,
               std::string*) {
          auto window = std::make_unique<testing::FakeWindow>(handler, options);
          window_ = window.get();
          return window;
        });
    std::string error;
    EXPECT_TRUE(dialog_->Create(&error)) << error;
    return *dialog_;
  }

  // Press and release at one point, with no move before or between them.
  void Click(platform::Point point) {
    dialog_->OnButtonDown(platform::MouseButton::kLeft, point);
    dialog_->OnButtonUp(platform::MouseButton::kLeft, point);
  }

  LauncherWindowState& state() { return dialog_->state(); }

  // Members are destroyed in reverse order, so the dialog goes before the services it refers to
  // and before its folder is removed.
  testing::ScopedTempDir folder_;
  FakeServices services_;
  std::unique_ptr<CLauncherDlg> dialog_;
  testing::FakeWindow* window_ = nullptr;
};

}  // namespace miren
