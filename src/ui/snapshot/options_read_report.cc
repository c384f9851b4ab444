#include "ui/snapshot/options_read_report.h"

#include <cstdio>

namespace miren {
namespace {

// Lines end in CR LF on every target, as the other reports, so runs compare
// byte for byte.
constexpr char kLineEnd[] = "\r\n";

}  // namespace

std::string OptionsReadReport(const OptionModel& model) {
  char line[256];
  std::string report;

  const auto& volumes = model.StoredVolumes();
  std::snprintf(line, sizeof line,
                "option.ini volumes: sfx %ld, map %ld, music %ld, kill streak %ld",
                static_cast<long>(volumes[0]), static_cast<long>(volumes[1]),
                static_cast<long>(volumes[2]), static_cast<long>(volumes[3]));
  report += line;
  report += kLineEnd;

  std::snprintf(line, sizeof line, "option.ini nUIScale %d",
                static_cast<int>(model.StoredUiScale()));
  report += line;
  report += kLineEnd;

  const PerfValues& perf = model.StoredPerf();
  std::snprintf(line, sizeof line,
                "perf.ini MaxFps %lu, FullDetailPlayers %lu, MaxPlayersDrawn %lu, HardwareVP %lu",
                static_cast<unsigned long>(perf.maxFps),
                static_cast<unsigned long>(perf.fullDetailPlayers),
                static_cast<unsigned long>(perf.maxPlayersDrawn),
                static_cast<unsigned long>(perf.hardwareVertexProcessing));
  report += line;
  report += kLineEnd;

  std::snprintf(line, sizeof line, ".gameopt files: %d, read: %s",
                static_cast<int>(model.AccountFiles().size()),
                model.AccountSettingsAvailable() ? "yes" : "no");
  report += line;
  report += kLineEnd;

  for (int slot = 0; slot < kOptionSlotCount; ++slot) {
    std::snprintf(line, sizeof line, "%d=%d ", slot, static_cast<int>(model.Value(slot)));
    report += line;
  }
  report += kLineEnd;
  return report;
}

}  // namespace miren
