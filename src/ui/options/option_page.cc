/*
 * Describes the options pages as fixed pixel rectangles and looks up the words shown for slot
 * values. BuildOptionPage hands an empty layout to the builder of the wanted page, which appends
 * items and labels through the Make helpers, so the order of the calls becomes the order of the
 * two lists. A slot number ties an item to its value in the model; the layout itself holds no
 * values. ChoiceText and ModeDescription work apart from the layout and turn a value into text
 * when asked.
 */
#include "ui/options/option_page.h"

#include <array>
#include <cstdio>
#include <utility>

#include "ui/options/option_mappings.h"
#include "ui/options/option_model.h"
#include "ui/options/option_slots.h"

namespace miren {
namespace {

OptionLabel MakeNote(std::string text, platform::Rect rect) {
  return {rect, std::move(text), false};
}
OptionLabel MakeHeaderIn(std::string text, platform::Rect rect) {
  return {rect, std::move(text), true};
}
// Goes through MakeHeader so that notes share the headers' box, then clears the flag: x 24 and w
// 348 give a box from 32 to 364, 22 pixels high.
OptionLabel MakeNoteAt(std::string text, int x, int y, int w) {
  OptionLabel label = MakeHeader(std::move(text), x, y, w);
  label.header = false;
  return label;
}

// Switch groups run in two columns, left then right, 38 pixels a row.
void AddSwitchColumns(std::vector<OptionItem>& items,
                      const std::vector<std::pair<int, const char*>>& switches, int y0) {
  // The index fills a row before it moves down, so an odd count leaves the last right-hand cell
  // empty. With y0 = 140, entry 5 lands at x = 388, y = 140 + 38 * 2 = 216.
  for (size_t i = 0; i < switches.size(); ++i) {
    const int x = i % 2 == 0 ? 24 : 388;
    const int y = y0 + 38 * static_cast<int>(i / 2);
    items.push_back(MakeSwitchItem(switches[i].first, switches[i].second, x, y, 348));
  }
}

void BuildVideo(OptionPageLayout& page) {
  auto& labels = page.labels;
  auto& items = page.items;
  labels.push_back(MakeHeader("Display", 24, 116, 348));
  items.push_back(MakeChoiceItem(slot::kMode, "Mode", 24, 140, 348));
  items.push_back(MakeChoiceItem(slot::kResolution, "Resolution", 24, 176, 348));
  items.push_back(MakeChoiceItem(slot::kRefreshRate, "Refresh rate", 24, 212, 348));
  // Goes in as a placeholder, because the layout is built without the model and cannot know the
  // mode; PaintLabels swaps in the real sentence.
  labels.push_back(MakeNoteAt(kModeNoteMarker, 24, 246, 348));
  labels.push_back(MakeHeader("Performance", 24, 282, 348));
  items.push_back(MakeSliderItem(slot::kMaxFps, "Max FPS", 24, 306, 348, 110));
  items.push_back(MakeChoiceItem(slot::kRender, "Render", 24, 344, 348));
  labels.push_back(MakeNoteAt("Render applies from the next game start.", 24, 378, 348));

  labels.push_back(MakeHeader("Quality", 388, 116, 348));
  const std::array<const char*, 5> quality = {"Basic set", "Shadow", "Detail", "Distance",
                                              "Texture filter"};
  // The slots from kBasicSet on must be consecutive and in the order of these names. The fifth box
  // runs from 140 + 36 * 4 = 284 to 314, just above the next header at 326.
  for (int i = 0; i < 5; ++i) {
    items.push_back(MakeChoiceItem(slot::kBasicSet + i, quality[i], 388, 140 + 36 * i, 348));
  }
  labels.push_back(MakeHeader("Other players", 388, 326, 348));
  items.push_back(MakeChoiceItem(slot::kTheirEffects, "Their effects", 388, 350, 348));
  items.push_back(MakeChoiceItem(slot::kPlayersShown, "Players shown", 388, 386, 348));

  labels.push_back(MakeHeader("Effects", 24, 430, 712));
  const std::array<const char*, 9> effects = {"Effects",      "Ground shadow", "Reflections",
                                              "Refraction",   "Glow",          "Post process",
                                              "Click effect", "Target effect", "Item drop effect"};
  // Three columns, 229 wide with a gap of 8, which makes the step of 237. Entry 4, Glow, is in
  // column 1 of row 1, at x = 261 and y = 490.
  for (int i = 0; i < 9; ++i) {
    items.push_back(MakeSwitchItem(slot::kFirstEffectSwitch + i, effects[i], 24 + 237 * (i % 3),
                                   454 + 36 * (i / 3), 229));
  }
}

void BuildAudio(OptionPageLayout& page) {
  page.labels.push_back(MakeHeader("Volume", 224, 116, 200));
  page.labels.push_back(MakeHeader("Mute", 662, 116, 82));
  const std::array<const char*, 4> names = {"Sound effects", "Environment", "Music", "Kill streak"};
  for (int i = 0; i < 4; ++i) {
    const int y = 145 + 56 * i;
    // The slider starts one pixel lower because its row is 34 high and the switch row 36; both
    // controls are then centred on y + 18.
    page.items.push_back(MakeSliderItem(slot::kFirstVolume + i, names[i], 24, y + 1, 600, 208));
    // The label stays empty since the Mute header names the column. PaintSwitch checks for an
    // empty label and then leaves out the row highlight.
    page.items.push_back(MakeSwitchItem(27 + i, "", 660, y, 76));
  }
  page.labels.push_back(
      MakeNote("Kill streak is the announcer voice for kills in a row.", {32, 382, 728, 404}));
}

// The flag changes nothing but the wording of the note. The same switches are added either way,
// and whether they look dimmed is settled at paint time through IsEnabled.
void BuildGamePlay(OptionPageLayout& page, bool accountSettingsAvailable) {
  page.labels.push_back(MakeHeader("Requests", 24, 116, 348));
  // The number is the slot whose value the switch shows, so a label moved to another place in the
  // list must take its number along.
  AddSwitchColumns(page.items,
                   {{31, "Refuse duels"},
                    {32, "Refuse trades"},
                    {33, "Refuse party invites"},
                    {34, "Refuse friend requests"},
                    {35, "Refuse ride requests"},
                    {36, "Refuse revives"}},
                   140);
  page.labels.push_back(MakeHeaderIn("Play", {32, 266, 364, 288}));
  AddSwitchColumns(page.items,
                   {{37, "Private stats"}, {38, "Auto attack"}, {39, "Click through chat"}}, 290);
  page.labels.push_back(MakeNote(accountSettingsAvailable
                                     ? "Saved for every account that has played on this PC."
                                     : "Log in to the game once, then these can be set here.",
                                 {32, 382, 728, 404}));
}

void BuildInterface(OptionPageLayout& page, bool accountSettingsAvailable) {
  page.labels.push_back(MakeHeader("Size", 24, 116, 348));
  page.items.push_back(MakeChoiceItem(slot::kUiSize, "UI size", 24, 140, 348));
  page.labels.push_back(
      MakeNoteAt("Auto picks the size from the screen resolution.", 388, 144, 348));
  page.labels.push_back(MakeHeader("Show", 24, 188, 348));
  // The position on screen comes from the place in this list, not from the slot number. The
  // seventh entry stands alone at y = 212 + 38 * 3 = 326 and its row ends at 362, so one more row
  // would run into the Hide header at 366.
  AddSwitchColumns(page.items,
                   {{40, "Name display"},
                    {41, "HP mini-gauge"},
                    {24, "Minimap"},
                    {23, "Ping"},
                    {26, "Kill streak"},
                    {25, "Megaphone banner"},
                    {42, "Help info"}},
                   212);
  page.labels.push_back(MakeHeaderIn("Hide", {32, 366, 364, 388}));
  page.items.push_back(MakeSwitchItem(21, "Character set", 24, 390, 348));
  page.items.push_back(MakeSwitchItem(22, "Skill effects", 388, 390, 348));
  page.labels.push_back(MakeNote(
      accountSettingsAvailable
          ? "Name display, HP mini-gauge and help info are saved for every account on this PC."
          : "Log in to the game once to set name display, HP mini-gauge and help info.",
      {32, 442, 728, 464}));
}

// The slot picks the row of the table and must already be in range, which ChoiceText checks. Rows
// 1, 2 and 11 are empty because their texts are made in ChoiceText. The returned pointers are
// string literals and stay valid.
const char* FixedChoice(int slotNumber, int index) {
  static const std::array<std::vector<const char*>, 12> kChoices = {{
      {"Window", "Borderless", "Fullscreen"},
      {},
      {},
      {"Custom", "Low", "Medium", "High"},
      {"Off", "Lowest", "Low", "Medium", "High"},
      {"Low", "Medium", "High"},
      {"Near", "Normal", "Far"},
      {"Trilinear", "Anisotropic 2x", "Anisotropic 4x", "Anisotropic 8x", "Anisotropic 16x"},
      {"All players", "Nearest 20", "Nearest 10"},
      {"All players", "Nearest 100", "Nearest 50", "Nearest 30"},
      {"Fast", "Compatible"},
      {},
  }};
  const auto& choices = kChoices[static_cast<size_t>(slotNumber)];
  // Slot 0 has three choices, so index 3 gives nullptr, which ChoiceText turns into an empty
  // string.
  if (index < 0 || static_cast<size_t>(index) >= choices.size()) return nullptr;
  return choices[static_cast<size_t>(index)];
}

}  // namespace

// The row reaches 3 pixels above and below the 30-pixel control, so items placed 36 apart have
// rows that meet without a gap: y = 140 gives 137 to 173, and y = 176 starts at 173.
OptionItem MakeChoiceItem(int slot, std::string label, int x, int y, int w) {
  return {slot,
          OptionItemKind::kChoice,
          {x + w - 186, y, x + w - 8, y + 30},
          {x, y - 3, x + w, y + 33},
          std::move(label)};
}

// The 42 x 22 control is centred in the 36-pixel row, 12 from its right end. For x = 24, y = 140,
// w = 348 it covers 318 to 360 by 147 to 169.
OptionItem MakeSwitchItem(int slot, std::string label, int x, int y, int w) {
  return {slot,
          OptionItemKind::kSwitch,
          {x + w - 54, y + 7, x + w - 12, y + 29},
          {x, y, x + w, y + 36},
          std::move(label)};
}

// The control is the track alone: trackOffset leaves room for the label on the left, and the last
// 104 pixels are kept for the value text. Music, with x = 24, w = 600 and offset 208, gets a track
// from 232 to 520.
OptionItem MakeSliderItem(int slot, std::string label, int x, int y, int w, int trackOffset) {
  return {slot,
          OptionItemKind::kSlider,
          {x + trackOffset, y, x + w - 104, y + 34},
          {x, y, x + w, y + 34},
          std::move(label)};
}

// The inset of 8 matches the one LabelBox gives item labels, so headers and labels start at the
// same x.
OptionLabel MakeHeader(std::string text, int x, int y, int w) {
  return {{x + 8, y, x + w - 8, y + 22}, std::move(text), true};
}

// Builds a new layout on each call. A value outside the four pages matches no case and gives empty
// lists.
OptionPageLayout BuildOptionPage(OptionPage page, bool accountSettingsAvailable) {
  OptionPageLayout layout;
  switch (page) {
    case OptionPage::kVideo:
      BuildVideo(layout);
      break;
    case OptionPage::kAudio:
      BuildAudio(layout);
      break;
    case OptionPage::kGamePlay:
      BuildGamePlay(layout, accountSettingsAvailable);
      break;
    case OptionPage::kInterface:
      BuildInterface(layout, accountSettingsAvailable);
      break;
  }
  return layout;
}

std::string ChoiceText(const OptionModel& model, int slotNumber, int index) {
  // Turning away negative numbers here is what makes the casts to size_t further down sound, and
  // the upper bound keeps the slot inside the table of FixedChoice.
  if (slotNumber < 0 || slotNumber > slot::kUiSize || index < 0) return {};
  char text[48];
  if (slotNumber == slot::kResolution) {
    if (static_cast<size_t>(index) >= model.Resolutions().size()) return {};
    const Resolution& r = model.Resolutions()[static_cast<size_t>(index)];
    std::snprintf(text, sizeof text, "%lu x %lu", static_cast<unsigned long>(r.width),
                  static_cast<unsigned long>(r.height));
    return text;
  }
  if (slotNumber == slot::kRefreshRate) {
    if (static_cast<size_t>(index) >= model.RefreshRates().size()) return {};
    std::snprintf(text, sizeof text, "%lu Hz",
                  static_cast<unsigned long>(model.RefreshRates()[static_cast<size_t>(index)]));
    return text;
  }
  // This slot has an empty row in the table, so its bound comes from FixedChoiceCount. Index 0 is
  // the automatic size; the others are printed as a percentage.
  if (slotNumber == slot::kUiSize) {
    if (index >= FixedChoiceCount(slot::kUiSize)) return {};
    if (index == 0) return "Auto";
    std::snprintf(text, sizeof text, "%d%%", UiScaleFromIndex(index));
    return text;
  }
  const char* fixed = FixedChoice(slotNumber, index);
  return fixed ? fixed : std::string();
}

// The cases follow the first row of the table in FixedChoice: Window, Borderless, Fullscreen.
// Reordering that row means reordering these too.
std::string ModeDescription(int mode) {
  switch (mode) {
    case 0:
      return "A movable window. Alt + Enter switches to fullscreen.";
    case 1:
      return "Covers the screen, Alt + Tab is instant (recommended).";
    case 2:
      return "Exclusive fullscreen at the resolution and rate above.";
    default:
      return {};
  }
}

}  // namespace miren
