/*
 * Converts between stored option values and slot values: sliders by arithmetic, choices by their
 * index in a table, presets by copying a table row into the slots. A slider position is coarser
 * than the value behind it, so the functions that turn a position back also take the loaded
 * position and the stored value, and fall back on the latter while the slider is where it was.
 * Nothing is remembered here; the caller keeps both.
 */
#include "ui/options/option_mappings.h"

#include <algorithm>
#include <array>

namespace miren {
namespace {

// In these three tables an entry's index is its choice number, so the order must match the choices
// on screen. Index 0 also stands in for stored values the table does not hold.
constexpr std::array<std::int32_t, 6> kUiScales = {0, 100, 125, 150, 175, 200};
constexpr std::array<std::uint32_t, 3> kFullDetailPlayers = {0, 20, 10};
constexpr std::array<std::uint32_t, 4> kMaxPlayersDrawn = {0, 100, 50, 30};

// An unknown value gives 0, just like the first entry, so a caller cannot tell the two apart from
// the result.
template <typename T, size_t N>
std::int32_t IndexOf(const std::array<T, N>& values, T value) {
  const auto found = std::find(values.begin(), values.end(), value);
  return found == values.end() ? 0 : static_cast<std::int32_t>(found - values.begin());
}

template <typename T, size_t N>
T ValueAt(const std::array<T, N>& values, std::int32_t index) {
  // An index outside the table takes the nearest end: for the UI scales, -1 gives 0 and 6 gives
  // 200.
  const std::int32_t last = static_cast<std::int32_t>(N) - 1;
  return values[static_cast<size_t>(std::clamp(index, 0, last))];
}

// Slots 4 to 7 and 12 to 20, in that order, for Low, Medium and High.
constexpr int kPresetSlots[13] = {4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Each column belongs to the same column of kPresetSlots, so the two arrays must change together.
// In the Medium row, column 10 counted from 0 holds 1, which goes to slot 18.
constexpr std::int32_t kPresets[3][13] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0},
    {4, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

constexpr std::uint32_t kLowestFrameLimit = 60;
constexpr std::uint32_t kHighestFrameLimit = 600;

}  // namespace

std::int32_t VolumeToPosition(std::int32_t stored) {
  if (stored <= -2000) return 0;
  // The range check above keeps the sum positive, so the division rounds down: -1980 gives 2000 /
  // 2000 = 1, and -1 gives 199900 / 2000 = 99.
  if (stored < 0) return (stored * 100 + 200000) / 2000;
  return 100;
}

std::int32_t VolumeToStored(std::int32_t position, std::int32_t loadedPosition,
                            std::int32_t storedAsRead) {
  // Without this, rounding would alter volumes nobody touched: -1999 loads as position 0 and would
  // be written as -10000.
  if (position == loadedPosition) return storedAsRead;
  // Position 0 does not follow the formula below, which would give -2000; position 1 does, with
  // -1980.
  if (position <= 0) return -10000;
  return std::min(position, 100) * 20 - 2000;
}

// The game computes these in single precision; doing the same keeps every
// position and limit identical to what it shows.
std::int32_t FrameLimitToPosition(std::uint32_t stored) {
  stored = std::min(stored, kMaxStoredFrameLimit);
  if (stored == 0) return 100;
  // Clamping first also keeps the unsigned subtraction below from wrapping for limits under 60.
  const std::uint32_t limit = std::clamp(stored, kLowestFrameLimit, kHighestFrameLimit);
  // Limits 60 to 600 spread over positions 0 to 97, and the added half rounds to the nearest: 144
  // gives 84 / 540 * 97 + 0.5 = 15.59, so 15.
  const float position = static_cast<float>(limit - 60) / 540.0f * 97.0f + 0.5f;
  return static_cast<std::int32_t>(position);
}

std::uint32_t EffectiveFrameLimit(std::int32_t position, std::int32_t loadedPosition,
                                  std::uint32_t stored) {
  if (position == loadedPosition) {
    if (stored == 0) return 0;
    return std::clamp(stored, kLowestFrameLimit, kHighestFrameLimit);
  }
  const float x = static_cast<float>(position) / 100.0f;
  if (x >= 0.97f) return 0;
  // Adding 5 before dividing by ten rounds to the nearest ten: position 15 gives 148.5 / 10, cut
  // to 14, so 140. Negative positions are raised to 0 first, since a negative float must not be
  // converted to unsigned.
  const float steps = (std::max(x, 0.0f) / 0.97f * 540.0f + 60.0f + 5.0f) / 10.0f;
  const std::uint32_t limit = 10u * static_cast<std::uint32_t>(steps);
  return std::clamp(limit, kLowestFrameLimit, kHighestFrameLimit);
}

std::int32_t UiScaleToIndex(std::int32_t stored) { return IndexOf(kUiScales, stored); }
std::int32_t UiScaleFromIndex(std::int32_t index) { return ValueAt(kUiScales, index); }

std::int32_t FullDetailPlayersToIndex(std::uint32_t stored) {
  return IndexOf(kFullDetailPlayers, stored);
}
std::uint32_t FullDetailPlayersFromIndex(std::int32_t index) {
  return ValueAt(kFullDetailPlayers, index);
}

std::int32_t MaxPlayersDrawnToIndex(std::uint32_t stored) {
  return IndexOf(kMaxPlayersDrawn, stored);
}
std::uint32_t MaxPlayersDrawnFromIndex(std::int32_t index) {
  return ValueAt(kMaxPlayersDrawn, index);
}

bool ApplyBasicSetPreset(std::int32_t preset, OptionSlots* slots) {
  if (preset < 1 || preset > 3) return false;
  for (int i = 0; i < 13; ++i) (*slots)[kPresetSlots[i]] = kPresets[preset - 1][i];
  return true;
}

bool IsPresetQualitySlot(int slotNumber) {
  // These ranges must cover the same slots as kPresetSlots; a slot missing here could be changed
  // while the dialog still names the preset.
  return (slotNumber >= slot::kShadow && slotNumber <= slot::kTextureFilter) ||
         (slotNumber >= slot::kFirstEffectSwitch && slotNumber <= slot::kLastEffectSwitch);
}

}  // namespace miren
