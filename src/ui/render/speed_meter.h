// The transfer-speed meter of the update bar: a short window of (tick, bytes)
// samples taken from the patch run's progress messages, the speed measured
// over it, and when the byte counter last moved.
#pragma once

#include <cstdint>
#include <deque>

namespace miren {

struct SpeedSample {
  std::uint64_t tick = 0;  // ms
  std::uint64_t bytesDone = 0;
};

struct SpeedMeter {
  std::deque<SpeedSample> samples;  // oldest first
  double speed = -1.0;              // bytes per second; negative: not measured yet
  std::uint64_t lastDataTick = 0;   // ms, when the byte counter last changed
};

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
void UpdateSpeedMeter(SpeedMeter* meter, const SpeedMeterUpdate& update);

}  // namespace miren
