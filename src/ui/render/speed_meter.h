// The transfer-speed meter of the update bar: a short window of (tick, bytes)
// samples taken from the patch run's progress messages, the speed measured
// over it, and when the byte counter last moved.
#pragma once

#include <cstdint>

#include "patch/patch_run.h"
#include "ui/render/window_state.h"

namespace miren {

// What the meter compares a new progress message with.
struct SpeedMeterUpdate {
  bool snapshotChecking = false;  // the new message is from the check stage
  std::uint64_t bytesDone = 0;    // of the new message
  bool wasChecking = false;       // the stored snapshot was from the check stage
  std::uint64_t storedBytesDone = 0;
  bool updating = false;  // the patch phase is Updating
  std::uint64_t now = 0;  // ms
};

// Called for every progress message before the window stores its counters.
// A new stage, a counter going back or leaving the Updating phase starts the
// meter over; the speed is measured once the samples span a second.
void UpdateSpeedMeter(SpeedMeterState* meter, const SpeedMeterUpdate& update);
// The same against the window's stored snapshot and phase.
void UpdateSpeedMeter(LauncherWindowState* state, const PatchProgress& snapshot, std::uint64_t now);

}  // namespace miren
