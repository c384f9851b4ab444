// Everything the main window starts outside itself: the background workers,
// the patch run, links, processes and the clock. The window reaches them
// only through this interface, so its behaviour can be driven step by step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/message_target.h"
#include "patch/manifest.h"
#include "patch/manifest_trust.h"
#include "patch/patch_servers.h"
#include "platform/process.h"
#include "services/club_war.h"
#include "services/discord_widget.h"
#include "services/server_probe.h"

namespace miren {

class LauncherServices {
 public:
  virtual ~LauncherServices() = default;

  // The 64-bit millisecond tick.
  virtual std::uint64_t Tick() = 0;
  // Full native path of the running launcher.
  virtual std::string ExecutablePath() = 0;

  // `servers` adds the mirrors (and, for a run, the rate cap) to baseUrl.
  virtual void StartManifestFetch(std::shared_ptr<MessageTarget> window, const std::string& baseUrl,
                                  const ManifestTrust& trust,
                                  const PatchServerSettings& servers) = 0;
  virtual void StartPatchRun(std::shared_ptr<MessageTarget> window, const std::string& baseUrl,
                             const std::string& gameFolder, const PatchManifest& manifest,
                             bool fullCheck, std::int32_t workers,
                             const PatchServerSettings& servers) = 0;
  // Asks the run to stop and waits at most `timeoutMs`; true when it ended.
  virtual bool CancelPatchRun(std::uint32_t timeoutMs) = 0;

  virtual void StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget> window,
                                const std::string& address, int port) = 0;
  virtual void StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget> window,
                                 const std::string& serverId) = 0;
  virtual void StartNoticeFetch(std::shared_ptr<MessageTarget> window, const std::string& url) = 0;
  // Starts a club-war fetch unless one runs (BeginClubWarFetch).
  virtual void StartClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget> window,
                                 std::uint64_t tick) = 0;

  // Opens a web link in the browser (anything else is ignored).
  virtual void OpenLink(const std::string& link) = 0;
  // Opens a local file (the support log) with the desktop's program for it.
  virtual void OpenFile(const std::string& path) = 0;
  virtual platform::ProcessStart StartProcess(const std::vector<std::string>& argv,
                                              const std::string& workingFolder) = 0;
};

// The real workers, the system's tick and processes. Patch runs report to
// `log` when one is given; each run keeps it until it ends.
std::unique_ptr<LauncherServices> CreateSystemServices(std::shared_ptr<Log> log = nullptr);

}  // namespace miren
