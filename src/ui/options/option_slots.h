// The game's option values as the options editor holds them: 48 numbered
// slots, each a choice index, a switch (0/1) or a slider position (0 to 100),
// and the tables that say where the plain ones are stored.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace miren {

constexpr int kOptionSlotCount = 48;
using OptionSlots = std::array<std::int32_t, kOptionSlotCount>;

// Slots named where the code treats them one by one.
namespace slot {
constexpr int kMode = 0;
constexpr int kResolution = 1;
constexpr int kRefreshRate = 2;
constexpr int kBasicSet = 3;
constexpr int kShadow = 4;
constexpr int kTextureFilter = 7;
constexpr int kTheirEffects = 8;
constexpr int kPlayersShown = 9;
constexpr int kRender = 10;
constexpr int kUiSize = 11;
constexpr int kFirstEffectSwitch = 12;
constexpr int kLastEffectSwitch = 20;
constexpr int kKillStreakMute = 30;
constexpr int kFirstAccountSwitch = 31;
constexpr int kLastAccountSwitch = 42;
constexpr int kFirstVolume = 43;  // sound effects, environment, music, kill streak
constexpr int kMaxFps = 47;
}  // namespace slot

namespace ini_section {
constexpr std::string_view kScreen = "SCREEN OPTION";
constexpr std::string_view kGraphic = "GRAPHIC OPTION";
constexpr std::string_view kSound = "SOUND OPTION";
}  // namespace ini_section

struct OptionTableRow {
  int slot;
  std::string_view section;
  std::string_view key;
  std::int32_t defaultValue;
};

// The option.ini values stored one to one in their slot, in the order load
// and save walk them.
inline constexpr std::array<OptionTableRow, 23> kOptionTable = {{
    {3, ini_section::kGraphic, "dwVideoLevel", 0},
    {4, ini_section::kGraphic, "dwShadowChar", 2},
    {5, ini_section::kGraphic, "dwSkinDetail", 1},
    {6, ini_section::kGraphic, "dwFogRange", 1},
    {7, ini_section::kGraphic, "dwTextureFilter", 1},
    {12, ini_section::kGraphic, "bBuff", 1},
    {13, ini_section::kGraphic, "bShadowLand", 1},
    {14, ini_section::kGraphic, "bRealReflect", 0},
    {15, ini_section::kGraphic, "bRefract", 0},
    {16, ini_section::kGraphic, "bGlow", 0},
    {17, ini_section::kGraphic, "bPost", 0},
    {18, ini_section::kGraphic, "bClickEffect", 1},
    {19, ini_section::kGraphic, "bTargetEffect", 1},
    {20, ini_section::kGraphic, "bMineEffect", 0},
    {21, ini_section::kGraphic, "bCharacterSimple", 0},
    {22, ini_section::kGraphic, "bHideSkillEffect", 0},
    {23, ini_section::kGraphic, "bShowPing", 1},
    {24, ini_section::kGraphic, "bShowRadar", 1},
    {25, ini_section::kGraphic, "bShowMegaphone", 1},
    {26, ini_section::kGraphic, "bShowPKCombo", 1},
    {27, ini_section::kSound, "bSndMuteSfx", 0},
    {28, ini_section::kSound, "bSndMuteMap", 0},
    {29, ini_section::kSound, "bSndMuteMusic", 0},
}};

struct AccountKeyRow {
  int slot;
  std::string_view key;
  std::int32_t defaultValue;
};

// The play settings kept in every account file, in slot order.
inline constexpr std::array<AccountKeyRow, 12> kAccountKeys = {{
    {31, "bDIS_CONFT", 0},
    {32, "bDIS_TRADE", 0},
    {33, "bDIS_PARTY", 0},
    {34, "bDIS_FRIEND", 0},
    {35, "bDIS_RIDE", 0},
    {36, "bNON_Rebirth", 0},
    {37, "bPrivateStats", 1},
    {38, "bFORCED_ATTACK", 1},
    {39, "bMOVABLE_ON_CHAT", 0},
    {40, "bNAME_DISPLAY", 1},
    {41, "bSHOW_SIMPLEHP", 1},
    {42, "bSHOW_TIP", 1},
}};

// The four volumes, in slot order from slot::kFirstVolume.
inline constexpr std::array<std::string_view, 4> kVolumeKeys = {"nSndSfx", "nSndMap", "nSndMusic",
                                                                "nSndPKCombo"};

// Number of choices of the fixed choice items (slot 0 and slots 3 to 11); 0
// for every other slot (the resolution and refresh lists depend on the
// display).
int FixedChoiceCount(int slotNumber);

}  // namespace miren
