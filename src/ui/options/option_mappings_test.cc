/*
 * Pins the conversions between stored option values and slots with tables of inputs and expected
 * results, picked at range ends and where rounding decides. Sliders are checked in both
 * directions, and also at their loaded position, where the stored value has to win over the
 * arithmetic. The preset and table tests set literal slot numbers against the named constants, so
 * moving a slot without adapting the mappings fails here. The tests share no state.
 */
#include "ui/options/option_mappings.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(VolumeMappingTest, ReadsAttenuationAsAPosition) {
  struct Case {
    std::int32_t stored;
    std::int32_t position;
  };
  // -1999 still gives 0 and -1 only 99, so position 100 is kept for values of 0 and above. -21 and
  // -20 lie on two sides of a step: 197900 / 2000 is cut to 98, 198000 / 2000 is exactly 99.
  const Case cases[] = {{-10000, 0}, {-2000, 0}, {-1999, 0}, {-1980, 1}, {-1000, 50},
                        {-21, 98},   {-20, 99},  {-1, 99},   {0, 100},   {500, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(VolumeToPosition(c.stored), c.position);
  }
}

TEST(VolumeMappingTest, WritesTheRawValueBackWhenUntouched) {
  struct Case {
    std::int32_t position;
    std::int32_t loadedPosition;
    std::int32_t storedAsRead;
    std::int32_t written;
  };
  // The second case shows that an untouched slider at 0 keeps its odd -7777 instead of becoming
  // -10000. In the last one the slider moved from 49 to 50, so -1020 is replaced by 50 * 20 - 2000
  // = -1000.
  const Case cases[] = {
      {50, 50, -1000, -1000},  // untouched: exactly what was read
      {0, 0, -7777, -7777},   {0, 50, -1000, -10000}, {100, 50, -1000, 0},
      {1, 50, -1000, -1980},  {50, 49, -1020, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << " loaded " << c.loadedPosition);
    EXPECT_EQ(VolumeToStored(c.position, c.loadedPosition, c.storedAsRead), c.written);
  }
}

TEST(FrameLimitMappingTest, StoredLimitBecomesAPosition) {
  struct Case {
    std::uint32_t stored;
    std::int32_t position;
  };
  // 30 and 1 are raised to 60, while 1000 and 5000 are lowered to 600, so they share the end
  // positions. 590 gives 530 / 540 * 97 + 0.5 = 95.70, so 95.
  const Case cases[] = {{0, 100},  {144, 15},  {60, 0},    {30, 0},   {1, 0},
                        {600, 97}, {1000, 97}, {5000, 97}, {590, 95}, {240, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(FrameLimitToPosition(c.stored), c.position);
  }
}

TEST(FrameLimitMappingTest, PositionsStandForLimitsInStepsOfTen) {
  struct Case {
    std::int32_t position;
    std::uint32_t limit;
  };
  // 95 and 96 both give 590, as 593.9 and 599.4 are cut to whole tens. No position computes to
  // 600; that limit comes back only through the loaded position.
  const Case cases[] = {{0, 60},   {1, 70}, {15, 140}, {50, 340}, {94, 580}, {95, 590},
                        {96, 590}, {97, 0}, {98, 0},   {100, 0},  {-5, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // The loaded position -1 matches none of the cases, so the stored 144 must never come back.
    EXPECT_EQ(EffectiveFrameLimit(c.position, /*loadedPosition=*/-1, 144), c.limit);
  }
}

TEST(FrameLimitMappingTest, TheLoadedPositionKeepsTheStoredLimit) {
  struct Case {
    std::uint32_t stored;
    std::uint32_t limit;
  };
  const Case cases[] = {{144, 144}, {0, 0}, {30, 60}, {1000, 600}, {600, 600}, {61, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The same position serves as current and loaded, as when the slider was not moved. For 61 it
    // is 0, which alone would mean 60, yet 61 must come back.
    const std::int32_t position = FrameLimitToPosition(c.stored);
    EXPECT_EQ(EffectiveFrameLimit(position, position, c.stored), c.limit);
  }
}

TEST(ChoiceMappingTest, StoredValuesAndTheirChoices) {
  EXPECT_EQ(UiScaleToIndex(0), 0);
  EXPECT_EQ(UiScaleToIndex(125), 2);
  EXPECT_EQ(UiScaleToIndex(200), 5);
  EXPECT_EQ(UiScaleToIndex(110), 0);  // unknown scales show as Auto
  EXPECT_EQ(UiScaleFromIndex(3), 150);
  EXPECT_EQ(FullDetailPlayersToIndex(10), 2);
  EXPECT_EQ(FullDetailPlayersToIndex(15), 0);
  EXPECT_EQ(FullDetailPlayersFromIndex(1), 20u);
  EXPECT_EQ(MaxPlayersDrawnToIndex(30), 3);
  EXPECT_EQ(MaxPlayersDrawnToIndex(7), 0);
  EXPECT_EQ(MaxPlayersDrawnFromIndex(2), 50u);
  // Each choice must survive the way to its value and back; a scale listed twice would fail, since
  // the lookup stops at the first match.
  for (std::int32_t index = 0; index < 6; ++index) {
    EXPECT_EQ(UiScaleToIndex(UiScaleFromIndex(index)), index);
  }
}

TEST(BasicSetPresetTest, PresetsWriteTheirThirteenSlots) {
  OptionSlots slots;
  // No preset contains 9, so a slot that still holds it was not written.
  slots.fill(9);
  ASSERT_TRUE(ApplyBasicSetPreset(3, &slots));
  EXPECT_EQ(slots[slot::kShadow], 4);
  EXPECT_EQ(slots[slot::kTextureFilter], 2);
  for (int i = slot::kFirstEffectSwitch; i <= slot::kLastEffectSwitch; ++i) EXPECT_EQ(slots[i], 1);
  // Nothing else is touched, the Basic set slot itself included.
  EXPECT_EQ(slots[slot::kBasicSet], 9);
  EXPECT_EQ(slots[21], 9);
  EXPECT_EQ(slots[slot::kUiSize], 9);

  // The same slots are used again without a reset, so each lower preset must also overwrite with
  // its zeros what the one before left.
  ASSERT_TRUE(ApplyBasicSetPreset(2, &slots));
  const std::int32_t medium[] = {2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0};
  const int presetSlots[] = {4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(slots[presetSlots[i]], medium[i]) << presetSlots[i];

  ASSERT_TRUE(ApplyBasicSetPreset(1, &slots));
  EXPECT_EQ(slots[slot::kShadow], 1);
  EXPECT_EQ(slots[5], 0);

  const OptionSlots before = slots;
  for (std::int32_t notAPreset : {0, 4, -1}) EXPECT_FALSE(ApplyBasicSetPreset(notAPreset, &slots));
  EXPECT_EQ(slots, before);
}

TEST(BasicSetPresetTest, WhichSlotsMakeTheQualityCustom) {
  for (int i = 0; i < kOptionSlotCount; ++i) {
    const bool expected = (i >= 4 && i <= 7) || (i >= 12 && i <= 20);
    EXPECT_EQ(IsPresetQualitySlot(i), expected) << i;
  }
}

TEST(OptionTablesTest, RowsFollowTheSlotOrder) {
  int expectedSlot = 3;
  for (const OptionTableRow& row : kOptionTable) {
    EXPECT_EQ(row.slot, expectedSlot);
    // The table has no rows for slots 8 to 11, so the expected number jumps from 7 to 12.
    expectedSlot = expectedSlot == 7 ? 12 : expectedSlot + 1;
  }
  // The last row must be slot 29; this catches rows missing at the end, which the loop alone would
  // not notice.
  EXPECT_EQ(expectedSlot, 30);
  for (size_t i = 0; i < kAccountKeys.size(); ++i) {
    EXPECT_EQ(kAccountKeys[i].slot, 31 + static_cast<int>(i));
  }
}

}  // namespace
}  // namespace miren
