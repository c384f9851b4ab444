#include "ui/render/update_bar_text.h"

#include <algorithm>
#include <cstdio>

#include "ui/render/status_texts.h"
#include "ui/render/toolkit.h"

namespace miren {

namespace {

constexpr double kGibibyte = 1073741824.0;
constexpr double kMebibyte = 1048576.0;
constexpr std::uint64_t kStallMs = 4000;

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

double Fraction(double part, double whole) { return whole == 0 ? 0.0 : part / whole; }

}  // namespace

bool IsDownloading(const UpdateBarFacts& facts) {
  return facts.phase == PatchPhase::kUpdating && !facts.checking;
}

StatusLine StatusLineFor(const UpdateBarFacts& f) {
  const double readyFill = f.gamePresent ? 1.0 : 0.0;
  StatusLine line;
  switch (f.phase) {
    case PatchPhase::kChecking:
      line = {"Checking for updates...", Palette::TextSecondary, 0};
      break;
    case PatchPhase::kOffline:
      line = {std::string(ShortStatusText(FailureKind::kUpdateServerOffline)), Palette::Amber,
              readyFill};
      break;
    case PatchPhase::kUpdateAvailable:
      line.text = f.gamePresent ? "Update v" + f.serverVersionText + " available"
                                : "Game files missing - press UPDATE";
      line.color = Palette::TextPrimary;
      break;
    case PatchPhase::kUpdating:
      line.color = Palette::TextPrimary;
      if (f.checking) {
        line.text = FormatCheckingText(f.fileIndex, f.fileTotal);
        line.fill = Fraction(f.fileIndex, f.fileTotal);
      } else {
        line.text = FormatSizeText(f.bytesDone, f.bytesTotal);
        line.fill = Fraction(static_cast<double>(f.bytesDone), static_cast<double>(f.bytesTotal));
      }
      break;
    case PatchPhase::kFailed:
      line = {std::string(ShortStatusText(f.failure == FailureKind::kNone ? FailureKind::kOther
                                                                          : f.failure)),
              Palette::Red, 0};
      break;
    case PatchPhase::kReady:
      line = {f.message.empty() ? "Game is up to date" : f.message, Palette::TextSecondary,
              readyFill};
      break;
    case PatchPhase::kNone:
    default:  // and any value the window never sets
      line = {"Ready to play", Palette::TextSecondary, readyFill};
      break;
  }
  const bool quietPhase = f.phase == PatchPhase::kNone || f.phase == PatchPhase::kChecking ||
                          f.phase == PatchPhase::kOffline || f.phase == PatchPhase::kReady;
  if (quietPhase) {
    if (!f.gamePresent) {
      line.text = ShortStatusText(FailureKind::kGameMissing);
      line.color = Palette::Red;
    } else if (f.maintenance) {
      line.text = ShortStatusText(FailureKind::kMaintenance);
      line.color = Palette::Amber;
    }
  }
  return line;
}

std::string FormatSizeText(std::uint64_t bytesDone, std::uint64_t bytesTotal) {
  if (bytesTotal >= 1073741824ull) {
    return Format("%.2f / %.2f GB", static_cast<double>(bytesDone) / kGibibyte,
                  static_cast<double>(bytesTotal) / kGibibyte);
  }
  return Format("%.1f / %.1f MB", static_cast<double>(bytesDone) / kMebibyte,
                static_cast<double>(bytesTotal) / kMebibyte);
}

std::string FormatFileText(std::int32_t fileIndex, std::int32_t fileTotal) {
  return Format("File %d / %d", fileIndex, fileTotal);
}

SpeedState SpeedStateOf(double speed, std::uint64_t lastDataTick, std::uint64_t now) {
  if (speed < 0) return SpeedState::kMeasuring;
  if (now > lastDataTick && now - lastDataTick > kStallMs) return SpeedState::kStalled;
  return SpeedState::kFlowing;
}

std::string FormatFlowingSpeed(double speed) {
  const double megabytes = speed / kMebibyte;
  const double megabits = speed * 8 / 1000000.0;
  if (megabytes < 1) return Format("%.0f KB/s  \u00B7  %.1f Mbps", speed / 1024, megabits);
  if (megabytes < 10) return Format("%.1f MB/s  \u00B7  %.0f Mbps", megabytes, megabits);
  return Format("%.0f MB/s  \u00B7  %.0f Mbps", megabytes, megabits);
}

std::string FormatSpeedText(double speed, SpeedState state) {
  switch (state) {
    case SpeedState::kMeasuring:
      return "Measuring speed...";
    case SpeedState::kStalled:
      return "Waiting for data...";
    case SpeedState::kFlowing:
      break;
  }
  return FormatFlowingSpeed(speed);
}

std::string FormatTimeLeft(std::uint64_t bytesDone, std::uint64_t bytesTotal, double speed) {
  if (!(speed > 1) || bytesDone >= bytesTotal) return {};
  const double seconds = static_cast<double>(bytesTotal - bytesDone) / speed + 0.5;
  // Beyond any real download, but keeps the conversion defined.
  const unsigned long long s =
      seconds >= 1e15 ? 1000000000000000ull : static_cast<unsigned long long>(seconds);
  if (s >= 100 * 86400) return "99d+ left";
  if (s >= 48 * 3600) return Format("%llud %lluh left", s / 86400, s / 3600 % 24);
  if (s >= 10 * 3600) return Format("%lluh left", s / 3600);
  if (s >= 3600) return Format("%lluh %02llum left", s / 3600, (s / 60) % 60);
  if (s < 60) return Format("%llus left", std::max(s, 1ull));
  return Format("%llum %02llus left", s / 60, s % 60);
}

std::string FormatPercentage(double fill) {
  const double clamped = std::clamp(fill, 0.0, 1.0);
  return Format("%d%%", static_cast<int>(clamped * 100));
}

std::string FormatCheckingText(std::int32_t fileIndex, std::int32_t fileTotal) {
  return Format("Checking files  %d\u00A0/\u00A0%d", fileIndex, fileTotal);
}

std::string FormatCountdownValue(std::uint32_t value) { return Format("%02u", value); }

}  // namespace miren
