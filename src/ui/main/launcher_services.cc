#include "ui/main/launcher_services.h"

#include "patch/manifest_fetch.h"
#include "patch/patch_run.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/paths.h"
#include "services/notice_feed.h"
#include "ui/main/open_link.h"

namespace miren {
namespace {

class SystemServices final : public LauncherServices {
 public:
  explicit SystemServices(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  std::uint64_t Tick() override { return platform::TickCount64(); }
  std::string ExecutablePath() override { return platform::ExecutablePath(); }

  void StartManifestFetch(std::shared_ptr<MessageTarget> window, const std::string& baseUrl,
                          const ManifestTrust& trust, const PatchServerSettings& servers) override {
    miren::StartManifestFetch(std::move(window), baseUrl, trust, servers.mirrors);
  }
  void StartPatchRun(std::shared_ptr<MessageTarget> window, const std::string& baseUrl,
                     const std::string& gameFolder, const PatchManifest& manifest, bool fullCheck,
                     std::int32_t workers, const PatchServerSettings& servers) override {
    miren::StartPatchRun(std::move(window), baseUrl, gameFolder, manifest, fullCheck, workers, log_,
                         servers);
  }
  bool CancelPatchRun(std::uint32_t timeoutMs) override { return miren::CancelPatchRun(timeoutMs); }

  void StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget> window,
                        const std::string& address, int port) override {
    miren::StartServerProbe(state, std::move(window), address, port);
  }
  void StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget> window,
                         const std::string& serverId) override {
    miren::StartDiscordFetch(state, std::move(window), serverId);
  }
  void StartNoticeFetch(std::shared_ptr<MessageTarget> window, const std::string& url) override {
    miren::StartNoticeFetch(std::move(window), url);
  }
  void StartClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget> window,
                         std::uint64_t tick) override {
    BeginClubWarFetch(state, std::move(window), tick);
  }

  void OpenLink(const std::string& link) override { miren::OpenLink(link); }
  void OpenFile(const std::string& path) override { platform::OpenFileOnDesktop(path); }
  platform::ProcessStart StartProcess(const std::vector<std::string>& argv,
                                      const std::string& workingFolder) override {
    return platform::StartProcess(argv, workingFolder);
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace

std::unique_ptr<LauncherServices> CreateSystemServices(std::shared_ptr<Log> log) {
  return std::make_unique<SystemServices>(std::move(log));
}

}  // namespace miren
