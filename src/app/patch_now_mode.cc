#include "app/patch_now_mode.h"

#include <utility>

#include "app/report_file.h"
#include "common/text.h"
#include "config/launcher_settings.h"
#include "gamefiles/ini_document.h"
#include "patch/manifest_fetch.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace miren {
namespace {

std::int32_t ConfiguredWorkerCount(const CIniDocument& settings, std::string_view argument) {
  if (!argument.empty()) return ParseWorkerCountArgument(argument);
  return settings.GetInt("Patch", "Threads", kDefaultPatchWorkers);
}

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
      "error " + report.error,
  };
}

void RunPatchNowMode(std::string_view baseFolder, std::string_view argument) {
  CIniDocument settings;
  settings.Load(platform::NativePath(baseFolder, "launcher\\launcher.ini"));
  const std::string baseUrl(TrimSpace(settings.GetString("Patch", "Url", "")));

  PatchNowReport report;
  report.threads = ConfiguredWorkerCount(settings, argument);
  const std::uint32_t startTick = platform::TickCount32();

  if (baseUrl.empty()) {
    report.error = "launcher.ini has no [Patch] Url";
  } else {
    PatchManifest manifest;
    const bool fetched = FetchManifest(baseUrl, &manifest, &report.error);
    report.manifestFiles = static_cast<std::int32_t>(manifest.files.size());
    // Otherwise the fetch's text explains the failure.
    if (fetched) {
      report.success = RunPatchHeadless(baseUrl, baseFolder, std::move(manifest),
                                        /*force=*/false, report.threads, &report.result);
      if (!report.success) report.error = report.result.error;
    }
  }
  report.elapsedMs = platform::TickCount32() - startTick;

  WriteReportFile(baseFolder, "patchnow.txt", FormatPatchNowReport(report));
}

}  // namespace miren
