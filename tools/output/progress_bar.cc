#include "tools/output/progress_bar.h"

#include <cstdio>
#include <iterator>

#include "platform/clock.h"

namespace miren::tools {
namespace {

constexpr int kBarWidth = 20;

}  // namespace

std::string FormatBytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string FormatProgressLine(std::size_t filesDone, std::size_t filesTotal,
                               std::uint64_t bytesDone, std::uint64_t bytesTotal,
                               std::uint64_t elapsedMilliseconds) {
  // Bytes say more about the time left than files do; an empty release
  // counts by files.
  const double fraction =
      bytesTotal > 0 ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)
                     : (filesTotal > 0 ? static_cast<double>(filesDone) / filesTotal : 1.0);
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string line = "[";
  for (int i = 0; i < kBarWidth; ++i) line.push_back(i < filled ? '#' : '.');
  line += "] " + std::to_string(filesDone) + "/" + std::to_string(filesTotal) + " files  " +
          FormatBytes(bytesDone) + " / " + FormatBytes(bytesTotal);
  if (elapsedMilliseconds > 0) {
    const std::uint64_t perSecond = bytesDone * 1000 / elapsedMilliseconds;
    line += "  " + FormatBytes(perSecond) + "/s";
  }
  if (line.size() > 79) line.resize(79);
  return line;
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::size_t filesTotal,
                         std::uint64_t bytesTotal)
    : out_(out),
      enabled_(enabled),
      filesTotal_(filesTotal),
      bytesTotal_(bytesTotal),
      startTick_(platform::TickCount64()) {}

void ProgressBar::Update(std::size_t filesDone, std::uint64_t bytesDone) {
  if (!enabled_) return;
  const std::string line = FormatProgressLine(filesDone, filesTotal_, bytesDone, bytesTotal_,
                                              platform::TickCount64() - startTick_);
  // Pad to the full width so a shorter line wipes the longer one before it.
  out_ << '\r' << line << std::string(79 - line.size(), ' ') << std::flush;
  drawn_ = true;
}

void ProgressBar::Finish() {
  if (!drawn_) return;
  out_ << '\n' << std::flush;
  drawn_ = false;
}

}  // namespace miren::tools
