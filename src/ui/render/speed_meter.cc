#include "ui/render/speed_meter.h"

namespace miren {

namespace {

constexpr std::uint64_t kSampleWindowMs = 5000;
constexpr std::uint64_t kMinimumSpanMs = 1000;

}  // namespace

void UpdateSpeedMeter(SpeedMeterState* meter, const SpeedMeterUpdate& update) {
  const std::uint64_t now = update.now;
  const std::uint64_t bytes = update.bytesDone;
  // A counter below the newest sample would make the speed wrap around; it
  // can only mean the counters were set from elsewhere, so start over too.
  const bool wentBack = bytes < update.storedBytesDone ||
                        (!meter->samples.empty() && bytes < meter->samples.back().bytes);
  if (update.snapshotChecking || update.wasChecking || wentBack || !update.updating) {
    meter->samples.clear();
    meter->lastDataTick = now;
    meter->speed = -1.0;
    if (update.snapshotChecking) return;
  }
  if (!meter->samples.empty() && meter->samples.back().bytes == bytes) return;
  meter->samples.push_back(SpeedSample{now, bytes});
  meter->lastDataTick = now;
  // At most a handful of samples arrive per second, so erasing the front of
  // the vector stays cheap.
  while (meter->samples.size() >= 3 && now - meter->samples[1].tick >= kSampleWindowMs) {
    meter->samples.erase(meter->samples.begin());
  }
  const SpeedSample& oldest = meter->samples.front();
  if (now - oldest.tick >= kMinimumSpanMs) {
    meter->speed =
        static_cast<double>(bytes - oldest.bytes) * 1000.0 / static_cast<double>(now - oldest.tick);
  }
}

void UpdateSpeedMeter(LauncherWindowState* state, const PatchProgress& snapshot,
                      std::uint64_t now) {
  UpdateSpeedMeter(
      &state->speedMeter,
      SpeedMeterUpdate{snapshot.checking, snapshot.bytesDone, state->progress.checking,
                       state->progress.bytesDone, state->phase == PatchPhase::kUpdating, now});
}

}  // namespace miren
