// The four pages of the options dialog as data: where each item, section
// header and note sits, and the texts of the choice items.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"

namespace miren {

class OptionModel;

enum class OptionItemKind { kChoice = 0, kSwitch = 1, kSlider = 2 };

struct OptionItem {
  int slot = -1;
  OptionItemKind kind = OptionItemKind::kChoice;
  platform::Rect control;
  platform::Rect row;
  std::string label;
};

struct OptionLabel {
  platform::Rect rect;
  std::string text;
  bool header = false;
};

enum class OptionPage { kVideo = 0, kAudio = 1, kGamePlay = 2, kInterface = 3 };
constexpr int kOptionPageCount = 4;

// The label text that stands for the description of the current mode.
inline constexpr const char* kModeNoteMarker = "#mode";

struct OptionPageLayout {
  std::vector<OptionItem> items;
  std::vector<OptionLabel> labels;
};

// Items and labels of a page in the order they are hit-tested and painted.
// The account notes depend on whether account settings could be read.
OptionPageLayout BuildOptionPage(OptionPage page, bool accountSettingsAvailable);

// Item and label placement from an origin and a width.
OptionItem MakeChoiceItem(int slot, std::string label, int x, int y, int w);
OptionItem MakeSwitchItem(int slot, std::string label, int x, int y, int w);
OptionItem MakeSliderItem(int slot, std::string label, int x, int y, int w, int trackOffset);
OptionLabel MakeHeader(std::string text, int x, int y, int w);

// The text of choice `index` of a choice item (slots 0 to 11); empty when
// the index is outside its list.
std::string ChoiceText(const OptionModel& model, int slot, int index);

// What the "#mode" note says for a mode slot value.
std::string ModeDescription(int mode);

}  // namespace miren
