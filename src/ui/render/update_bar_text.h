// The texts, colours and numbers of the update bar, derived from the patch
// phase and the last progress snapshot. Plain functions, so each rule can be
// checked without drawing.
#pragma once

#include <cstdint>
#include <string>

#include "common/failure_kind.h"
#include "platform/geometry.h"
#include "ui/render/window_state.h"

namespace miren {

// What the update bar is drawn from (the window state holds all of it).
struct UpdateBarFacts {
  PatchPhase phase = PatchPhase::kNone;
  bool gamePresent = false;
  bool maintenance = false;
  std::string serverVersionText;             // the version the patch server offers
  std::string message;                       // Ready: the completion text
  FailureKind failure = FailureKind::kNone;  // Failed: what failed (its short form is shown)
  bool checking = true;                      // the run is still comparing files
  std::int32_t fileIndex = 0;
  std::int32_t fileTotal = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 0;
};

struct StatusLine {
  std::string text;
  platform::Argb color = 0;
  double fill = 0;  // progress fraction before clamping to 1
};

// The status row of the phase, then, in phases None, Checking, Offline and
// Ready, the game-missing or maintenance override of the text and colour.
// Every text fits the status box in at most two whole lines: failures and
// warnings show their short form (status_texts.h).
StatusLine StatusLineFor(const UpdateBarFacts& facts);

// True while a download is running: phase Updating past the check stage.
bool IsDownloading(const UpdateBarFacts& facts);

// "%.2f / %.2f GB" from a total of 2^30 bytes on, else "%.1f / %.1f MB".
std::string FormatSizeText(std::uint64_t bytesDone, std::uint64_t bytesTotal);
// "File %d / %d".
std::string FormatFileText(std::int32_t fileIndex, std::int32_t fileTotal);

enum class SpeedState {
  kMeasuring,  // no speed yet
  kStalled,    // no bytes for more than 4 s
  kFlowing,
};
SpeedState SpeedStateOf(double speed, std::uint64_t lastDataTick, std::uint64_t now);
// "Measuring speed...", "Waiting for data..." or the speed in KB/s or MB/s
// with the megabits per second after a middle dot.
std::string FormatSpeedText(double speed, SpeedState state);
// The speed alone, "512 KB/s  ·  4.2 Mbps" and the like.
std::string FormatFlowingSpeed(double speed);

// "1h 02m left", "1m 30s left", "1s left"; from 10 hours on "17h left", from
// 48 hours on "4d 6h left" and from 100 days on "99d+ left", so the text stays clear of the card's
// heading. Empty when no estimate is shown (the speed is 1 byte per second or less, or nothing is
// left).
std::string FormatTimeLeft(std::uint64_t bytesDone, std::uint64_t bytesTotal, double speed);

// The fill clamped to at most 1, as a truncated whole percentage "%d%%".
std::string FormatPercentage(double fill);

// "Checking files  3 / 12", the numbers held together by no-break spaces so
// a wrapped line never separates them.
std::string FormatCheckingText(std::int32_t fileIndex, std::int32_t fileTotal);

// A countdown box value: "%02u".
std::string FormatCountdownValue(std::uint32_t value);

}  // namespace miren
