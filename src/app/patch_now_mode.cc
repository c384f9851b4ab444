#include "app/patch_now_mode.h"

#include <memory>
#include <utility>

#include "app/configured_trust.h"
#include "app/headless_warnings.h"
#include "app/report_file.h"
#include "app/terminal_progress.h"
#include "common/printable.h"
#include "common/text.h"
#include "config/launcher_settings.h"
#include "gamefiles/ini_document.h"
#include "patch/manifest_fetch.h"
#include "patch/run_cancel.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/stop_signal.h"
#include "platform/system_error.h"
#include "platform/terminal.h"

namespace miren {
namespace {

constexpr char kReportName[] = "patchnow.txt";

std::int32_t ConfiguredWorkerCount(const CIniDocument& settings, std::string_view argument) {
  if (!argument.empty()) return ParseWorkerCountArgument(argument);
  return settings.GetInt("Patch", "Threads", kDefaultPatchWorkers);
}

// Receives the run's progress; a terminal, when there is one, is drawn on.
class PatchNowMonitor final : public MessageTarget {
 public:
  explicit PatchNowMonitor(TerminalProgress* terminal) : terminal_(terminal) {}

  bool Post(Message message) override {
    return terminal_ != nullptr && terminal_->Post(std::move(message));
  }

 private:
  TerminalProgress* terminal_;
};

}  // namespace

std::int32_t ParseWorkerCountArgument(std::string_view argument) {
  // Saturates instead of overflowing: any huge count clamps to the maximum anyway.
  return ParseLeadingInt32(argument);
}

std::vector<std::string> FormatPatchNowReport(const PatchNowReport& report) {
  auto line = [](const char* key, long long value) {
    return std::string(key) + " " + std::to_string(value);
  };
  return {
      std::string("result ") + (report.success ? "ok" : "failed"),
      line("threads", ClampWorkerCount(report.threads)),
      line("version", report.result.version),
      line("manifest_files", report.manifestFiles),
      line("needed", report.result.needed),
      line("downloaded", report.result.downloaded),
      line("pruned", report.result.pruned),
      line("ms", report.elapsedMs),
      "error " + Printable(report.error),
      line("fetched", static_cast<long long>(report.result.bytesFetched)),
      line("reused", static_cast<long long>(report.result.bytesReused)),
  };
}

void RunPatchNowMode(std::string_view baseFolder, std::string_view argument, Log* log) {
  // A run that dies halfway must not leave the last run's "result ok" behind.
  RemoveReportFile(baseFolder, kReportName);
  // Ctrl+C or the terminate signal cancels the run as closing the window
  // does; a second one ends the process.
  RunCancel cancel;
  platform::StopRequestFlag stop(cancel.flag());
  std::unique_ptr<TerminalProgress> terminal;
  if (platform::IsTerminal(platform::StandardStream::kError)) {
    terminal =
        std::make_unique<TerminalProgress>(platform::WriteToStandardError, platform::TickCount64);
  }
  PatchNowMonitor monitor(terminal.get());

  CIniDocument settings;
  settings.Load(platform::NativePath(baseFolder, "launcher\\launcher.ini"), HeadlessWarnings(log));
  const std::string baseUrl(TrimSpace(settings.GetString("Patch", "Url", "")));
  const PatchServerSettings servers = ReadPatchServerSettings(settings);
  ApplyTransferRateFloor(settings);

  PatchNowReport report;
  report.threads = ConfiguredWorkerCount(settings, argument);
  const std::uint32_t startTick = platform::TickCount32();

  LogLine(log, "patchnow: patch server " +
                   (baseUrl.empty() ? std::string("none") : platform::UrlWithoutUserInfo(baseUrl)) +
                   ", " + std::to_string(ClampWorkerCount(report.threads)) + " workers");
  PatchManifest manifest;
  bool fetched = false;
  std::string servedBy;
  if (baseUrl.empty()) {
    report.error = "launcher.ini has no [Patch] Url";
  } else if (FetchManifestFromServers(baseUrl, servers.mirrors,
                                      ConfiguredTrust(settings, baseFolder), &manifest,
                                      &report.error, nullptr, &servedBy)) {
    fetched = true;
    LogLine(log,
            "manifest " +
                platform::UrlWithoutUserInfo(platform::BuildFileUrl(servedBy, "manifest.txt")) +
                ": version " + std::to_string(manifest.version) + ", " +
                std::to_string(manifest.files.size()) + " files");
  }
  // Otherwise the fetch's text explains the failure.
  report.manifestFiles = static_cast<std::int32_t>(manifest.files.size());
  if (fetched && stop.requested()) {
    report.error = kCancelledText;
  } else if (fetched) {
    report.success =
        RunPatchHeadless(baseUrl, baseFolder, std::move(manifest), /*force=*/false, report.threads,
                         &report.result, &monitor, log, servers, &cancel);
    if (!report.success) report.error = report.result.error;
  }
  report.elapsedMs = platform::TickCount32() - startTick;
  LogLine(log, std::string("patchnow: ") + (report.success ? "ok" : "failed") + ", version " +
                   std::to_string(report.result.version) + ", needed " +
                   std::to_string(report.result.needed) + ", downloaded " +
                   std::to_string(report.result.downloaded) + ", pruned " +
                   std::to_string(report.result.pruned) + " in " +
                   std::to_string(report.elapsedMs) + " ms" +
                   (report.error.empty() ? "" : ": " + report.error));

  // The terminal never claims more than the files on disk say.
  const bool reported = WriteReportFile(baseFolder, kReportName, FormatPatchNowReport(report));
  if (terminal) {
    std::string error = report.error;
    if (!reported) {
      const std::string reason = "cannot write launcher\\" + std::string(kReportName) + ": " +
                                 platform::LastSystemErrorText();
      error = error.empty() ? reason : error + "; " + reason;
    }
    terminal->Finish(FormatPatchNowSummary(report.success && reported, report.result.version,
                                           report.result.downloaded, Printable(error),
                                           report.elapsedMs));
    // Only a run that succeeded and recorded it adds what it moved; a
    // failure's line stays the last.
    if (report.success && reported) {
      terminal->Finish(
          FormatTransferSummary(report.result.bytesFetched, report.result.bytesReused));
    }
  }
}

}  // namespace miren
