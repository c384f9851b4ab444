#include "app/terminal_progress.h"

#include <cstdio>
#include <utility>

namespace miren {
namespace {

// Back to the line's start, the new text, then the rest of the old line erased.
constexpr char kLineStart[] = "\r";
constexpr char kEraseToEnd[] = "\x1b[K";

std::string Mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string MinutesAndSeconds(std::uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

}  // namespace

std::string FormatCheckingLine(std::int32_t index, std::int32_t total) {
  return "checking " + std::to_string(index) + " / " + std::to_string(total);
}

std::string FormatDownloadLine(const PatchProgress& progress, std::uint64_t elapsedMs) {
  std::string line =
      Mebibytes(progress.bytesDone) + " / " + Mebibytes(progress.bytesTotal) + " MiB, ";
  if (progress.bytesDone > 0 && elapsedMs > 0) {
    const double perSecond =
        static_cast<double>(progress.bytesDone) * 1000.0 / static_cast<double>(elapsedMs);
    line += Mebibytes(static_cast<std::uint64_t>(perSecond)) + " MiB/s, ";
  }
  line += "file " + std::to_string(progress.index) + " / " + std::to_string(progress.total);
  if (progress.bytesDone > 0 && elapsedMs > 0 && progress.bytesTotal >= progress.bytesDone) {
    const std::uint64_t left = progress.bytesTotal - progress.bytesDone;
    // Rounded up: "0:00 left" only once nothing is left.
    const std::uint64_t leftMs = (left * elapsedMs + progress.bytesDone - 1) / progress.bytesDone;
    line += ", " + MinutesAndSeconds((leftMs + 999) / 1000) + " left";
  }
  return line;
}

std::string FormatTransferSummary(std::uint64_t bytesFetched, std::uint64_t bytesReused) {
  return "fetched " + Mebibytes(bytesFetched) + " MiB from the server, reused " +
         Mebibytes(bytesReused) + " MiB of files on disk";
}

std::string FormatPatchNowSummary(bool success, std::int32_t version, std::int32_t downloaded,
                                  const std::string& error, std::uint32_t elapsedMs) {
  if (!success) return "failed: " + error;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(elapsedMs) / 1000.0);
  return "up to date: version " + std::to_string(version) + ", " + std::to_string(downloaded) +
         (downloaded == 1 ? " file" : " files") + " downloaded in " + seconds + " s";
}

TerminalProgress::TerminalProgress(Writer write, Clock now)
    : write_(std::move(write)), now_(std::move(now)) {}

bool TerminalProgress::Post(Message message) {
  if (message.id != kMsgPatchProgress || !message.record) return false;
  const auto& progress = static_cast<const PatchProgress&>(*message.record);
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t now = now_();
  // The download phase's first line always shows; the rest at most ten a second.
  const bool downloadOpens = !progress.checking && !downloadStartMs_;
  if (downloadOpens) downloadStartMs_ = now;
  if (lastDrawMs_ && !downloadOpens && now - *lastDrawMs_ < kTerminalRedrawMs) return true;
  lastDrawMs_ = now;
  Draw(progress.checking ? FormatCheckingLine(progress.index, progress.total)
                         : FormatDownloadLine(progress, now - *downloadStartMs_));
  return true;
}

void TerminalProgress::Finish(std::string_view summary) {
  std::lock_guard<std::mutex> lock(mutex_);
  write_(std::string(kLineStart) + std::string(summary) + kEraseToEnd + "\n");
}

void TerminalProgress::Draw(const std::string& line) { write_(kLineStart + line + kEraseToEnd); }

}  // namespace miren
