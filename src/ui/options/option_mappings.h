// How stored option values become slot values and back, where that is more
// than a copy.
#pragma once

#include <cstdint>

#include "ui/options/option_slots.h"

namespace miren {

// Volumes are stored as hundredths of a decibel of attenuation (0 = full
// volume) and shown as a position 0 to 100.
std::int32_t VolumeToPosition(std::int32_t stored);
// A slider left where it was loaded writes back exactly the value it read.
std::int32_t VolumeToStored(std::int32_t position, std::int32_t loadedPosition,
                            std::int32_t storedAsRead);

// The frame limit (0 = Unlimited), after its cap at 1000, as a position.
constexpr std::uint32_t kMaxStoredFrameLimit = 1000;
std::int32_t FrameLimitToPosition(std::uint32_t stored);
// The frame limit a position stands for; at the loaded position the stored
// value itself, limited to the range the game uses.
std::uint32_t EffectiveFrameLimit(std::int32_t position, std::int32_t loadedPosition,
                                  std::uint32_t stored);

// The UI size (0 = Auto, then 100 to 200 %) and its choice index.
std::int32_t UiScaleToIndex(std::int32_t stored);
std::int32_t UiScaleFromIndex(std::int32_t index);

// The "Their effects" choice: how many players are drawn in full detail.
std::int32_t FullDetailPlayersToIndex(std::uint32_t stored);
std::uint32_t FullDetailPlayersFromIndex(std::int32_t index);

// The "Players shown" choice: how many players are drawn at all.
std::int32_t MaxPlayersDrawnToIndex(std::uint32_t stored);
std::uint32_t MaxPlayersDrawnFromIndex(std::int32_t index);

// Writes the quality preset 1 (Low) to 3 (High) into its thirteen slots;
// false, with nothing changed, for any other value (0 is Custom).
bool ApplyBasicSetPreset(std::int32_t preset, OptionSlots* slots);

// Slots whose change makes the quality settings Custom.
bool IsPresetQualitySlot(int slotNumber);

}  // namespace miren
