// What "/patchnow" shows a person at a terminal: one progress line redrawn
// in place, then a one-line summary. The report file stays what scripts read.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/message_target.h"
#include "patch/patch_run.h"

namespace miren {

// Redraws happen at most this often.
inline constexpr std::uint64_t kTerminalRedrawMs = 100;

// "checking 12 / 300".
std::string FormatCheckingLine(std::int32_t index, std::int32_t total);

// "12.5 / 80.0 MiB, 4.2 MiB/s, file 3 / 8, 0:16 left". The rate and the time
// left are shown once something arrived.
std::string FormatDownloadLine(const PatchProgress& progress, std::uint64_t elapsedMs);

// "up to date: version 1042, 3 files downloaded in 5.3 s" or "failed: " + error.
// The line after the summary: "fetched 1.2 MiB from the server, reused
// 180.4 MiB of files on disk".
std::string FormatTransferSummary(std::uint64_t bytesFetched, std::uint64_t bytesReused);

std::string FormatPatchNowSummary(bool success, std::int32_t version, std::int32_t downloaded,
                                  const std::string& error, std::uint32_t elapsedMs);

// Takes the run's progress messages (from any thread) and draws them.
class TerminalProgress final : public MessageTarget {
 public:
  using Writer = std::function<void(std::string_view)>;
  using Clock = std::function<std::uint64_t()>;  // milliseconds
  TerminalProgress(Writer write, Clock now);

  bool Post(Message message) override;

  // Replaces the progress line with the summary and ends the line.
  void Finish(std::string_view summary);

 private:
  void Draw(const std::string& line);

  Writer write_;
  Clock now_;
  std::mutex mutex_;
  std::optional<std::uint64_t> lastDrawMs_;       // guarded by mutex_
  std::optional<std::uint64_t> downloadStartMs_;  // guarded by mutex_
};

}  // namespace miren
