#include "ui/options/option_model.h"

#include <algorithm>
#include <string>

#include "gamefiles/profile.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "ui/options/account_files.h"
#include "ui/options/option_mappings.h"

namespace miren {
namespace {

constexpr const char* kOptionFileName = "option.ini";
constexpr const char* kPerfFileName = "perf.ini";
constexpr const char* kPerfSection = "PERF";
constexpr const char* kBoxTitle = "Options";
constexpr std::uint32_t kLowestWidth = 1024;
constexpr std::uint32_t kLowestHeight = 768;
// Display modes are offered from this height on, so the 16:9 sizes such as
// 1280 x 720 are there.
constexpr std::uint32_t kLowestModeHeight = 720;
constexpr std::uint32_t kLowestBitsPerPixel = 32;

// The stored resolution and refresh rate are read as the game writes them
// (signed) and used as the unsigned values the display speaks in.
std::uint32_t AsUnsigned(std::int32_t value) { return static_cast<std::uint32_t>(value); }

template <typename T>
void SortUnique(std::vector<T>* values) {
  std::sort(values->begin(), values->end());
  values->erase(std::unique(values->begin(), values->end()), values->end());
}

template <typename T>
std::int32_t IndexIn(const std::vector<T>& values, const T& value) {
  const auto found = std::find(values.begin(), values.end(), value);
  return found == values.end() ? -1 : static_cast<std::int32_t>(found - values.begin());
}

// The list entry a slot selects; the slot is kept inside the list.
template <typename T>
const T& Selected(const std::vector<T>& values, std::int32_t index) {
  const std::int32_t last = static_cast<std::int32_t>(values.size()) - 1;
  return values[static_cast<size_t>(std::clamp(index, 0, last))];
}

bool DefaultDocumentsFolder(std::string* folder) { return platform::GetDocumentsFolder(folder); }

}  // namespace

OptionModel::OptionModel(std::string baseFolder, const platform::DisplayModeSource& displayModes,
                         DocumentsFolderSource documentsFolder)
    : baseFolder_(std::move(baseFolder)),
      displayModes_(displayModes),
      documentsFolder_(documentsFolder ? std::move(documentsFolder)
                                       : DocumentsFolderSource(DefaultDocumentsFolder)) {}

bool OptionModel::LoadOptions(bool quiet) {
  if (!document_.Load(platform::NativePath(baseFolder_, kOptionFileName))) {
    if (!quiet) {
      ShowWarning(std::string(kOptionFileName) + " not found. Run the game once to create it.");
    }
    return false;
  }
  using ini_section::kGraphic;
  using ini_section::kScreen;
  using ini_section::kSound;

  const Resolution stored{AsUnsigned(document_.GetInt(kScreen, "dwScrWidth", 1024)),
                          AsUnsigned(document_.GetInt(kScreen, "dwScrHeight", 768))};
  storedResolution_ = stored;
  BuildResolutionList(stored);

  const bool windowed = document_.GetInt(kScreen, "bScrWindowed", 1) != 0;
  const bool fullSize = document_.GetInt(kScreen, "bScrWndFullSize", 0) != 0;
  slots_[slot::kMode] = windowed ? (fullSize ? 1 : 0) : 2;

  chosenRefreshHz_ = AsUnsigned(document_.GetInt(kScreen, "uScrRefreshHz", 60));
  storedRefreshHz_ = chosenRefreshHz_;
  RebuildRefreshList();

  for (const OptionTableRow& row : kOptionTable) {
    slots_[row.slot] = document_.GetInt(row.section, row.key, row.defaultValue);
  }
  for (int i = slot::kFirstEffectSwitch; i <= slot::kKillStreakMute; ++i) {
    slots_[i] = slots_[i] != 0 ? 1 : 0;
  }
  // The file says whether the sound plays; the switch says whether it is muted.
  slots_[slot::kKillStreakMute] = document_.GetInt(kGraphic, "bPKComboSound", 1) == 0 ? 1 : 0;

  for (size_t i = 0; i < kVolumeKeys.size(); ++i) {
    storedVolumes_[i] = document_.GetInt(kSound, kVolumeKeys[i], 0);
    slots_[slot::kFirstVolume + i] = VolumeToPosition(storedVolumes_[i]);
  }

  storedUiScale_ = document_.GetInt(kGraphic, "nUIScale", 0);
  slots_[slot::kUiSize] = UiScaleToIndex(storedUiScale_);

  ReadPerf();
  LoadAccountOptions();

  for (int i = slot::kBasicSet; i <= slot::kUiSize; ++i) {
    slots_[i] = std::clamp(slots_[i], 0, FixedChoiceCount(i) - 1);
  }
  loaded_ = slots_;
  return true;
}

void OptionModel::BuildResolutionList(Resolution stored) {
  resolutions_.clear();
  for (const platform::DisplayMode& mode : displayModes_.ListModes()) {
    if (mode.width >= kLowestWidth && mode.height >= kLowestModeHeight &&
        mode.bitsPerPixel >= kLowestBitsPerPixel) {
      resolutions_.push_back({mode.width, mode.height});
    }
  }
  // The stored size is always offered as it is stored, so a save the player
  // did not change keeps it; only a size of nothing gets the game's least.
  if (stored.width == 0 || stored.height == 0) {
    stored.width = std::max(stored.width, kLowestWidth);
    stored.height = std::max(stored.height, kLowestHeight);
  }
  resolutions_.push_back(stored);
  SortUnique(&resolutions_);
  slots_[slot::kResolution] = IndexIn(resolutions_, stored);
}

void OptionModel::RebuildRefreshList() {
  refreshRates_.clear();
  const std::int32_t index = slots_[slot::kResolution];
  if (index >= 0 && static_cast<size_t>(index) < resolutions_.size()) {
    const Resolution& selected = resolutions_[static_cast<size_t>(index)];
    for (const platform::DisplayMode& mode : displayModes_.ListModes()) {
      if (mode.width == selected.width && mode.height == selected.height &&
          mode.bitsPerPixel >= kLowestBitsPerPixel && mode.frequency > 1) {
        refreshRates_.push_back(mode.frequency);
      }
    }
    // The stored rate stays on offer with the stored size, so a save the
    // player did not change keeps it.
    if (selected == storedResolution_ && storedRefreshHz_ > 1) {
      refreshRates_.push_back(storedRefreshHz_);
    }
    SortUnique(&refreshRates_);
  }
  if (refreshRates_.empty()) refreshRates_.push_back(chosenRefreshHz_ != 0 ? chosenRefreshHz_ : 60);
  const std::int32_t chosen = IndexIn(refreshRates_, chosenRefreshHz_);
  slots_[slot::kRefreshRate] =
      chosen >= 0 ? chosen : static_cast<std::int32_t>(refreshRates_.size()) - 1;
}

void OptionModel::ReadPerf() {
  perfPath_ = platform::NativePath(baseFolder_, kPerfFileName);
  storedPerf_.maxFps =
      std::min(GetPrivateProfileInt(kPerfSection, "MaxFps", 0, perfPath_), kMaxStoredFrameLimit);
  storedPerf_.fullDetailPlayers =
      GetPrivateProfileInt(kPerfSection, "FullDetailPlayers", 0, perfPath_);
  storedPerf_.maxPlayersDrawn = GetPrivateProfileInt(kPerfSection, "MaxPlayersDrawn", 0, perfPath_);
  storedPerf_.hardwareVertexProcessing =
      GetPrivateProfileInt(kPerfSection, "HardwareVP", 0, perfPath_);
  slots_[slot::kMaxFps] = FrameLimitToPosition(storedPerf_.maxFps);
  slots_[slot::kTheirEffects] = FullDetailPlayersToIndex(storedPerf_.fullDetailPlayers);
  slots_[slot::kPlayersShown] = MaxPlayersDrawnToIndex(storedPerf_.maxPlayersDrawn);
  slots_[slot::kRender] = storedPerf_.hardwareVertexProcessing != 0 ? 0 : 1;
}

void OptionModel::SetOptionValue(int slotNumber, std::int32_t value) {
  if (slotNumber < 0 || slotNumber >= kOptionSlotCount) return;
  slots_[slotNumber] = value;
  if (slotNumber == slot::kResolution) {
    RebuildRefreshList();
  } else if (slotNumber == slot::kRefreshRate) {
    if (value >= 0 && static_cast<size_t>(value) < refreshRates_.size()) {
      chosenRefreshHz_ = refreshRates_[static_cast<size_t>(value)];
    }
  } else if (slotNumber == slot::kBasicSet) {
    ApplyBasicSetPreset(value, &slots_);
  } else if (IsPresetQualitySlot(slotNumber)) {
    slots_[slot::kBasicSet] = 0;
  }
  if (view_) view_->Repaint();
}

std::uint32_t OptionModel::EffectiveMaxFps() const {
  return EffectiveFrameLimit(slots_[slot::kMaxFps], loaded_[slot::kMaxFps], storedPerf_.maxFps);
}

int OptionModel::ChoiceCount(int slotNumber) const {
  if (slotNumber == slot::kResolution) return static_cast<int>(resolutions_.size());
  if (slotNumber == slot::kRefreshRate) return static_cast<int>(refreshRates_.size());
  return FixedChoiceCount(slotNumber);
}

bool OptionModel::SaveOptions() {
  using ini_section::kGraphic;
  using ini_section::kScreen;
  using ini_section::kSound;
  // Only what the player changed is written: a save without changes leaves
  // option.ini byte for byte as it was.
  bool changed = false;
  const auto set = [this, &changed](std::string_view section, std::string_view key,
                                    std::int32_t value) {
    document_.SetInt(section, key, value);
    changed = true;
  };
  const auto slotChanged = [this](int slotNumber) {
    return slots_[slotNumber] != loaded_[slotNumber];
  };
  bool resolutionChanged = false;
  if (!resolutions_.empty()) {
    const Resolution& resolution = Selected(resolutions_, slots_[slot::kResolution]);
    resolutionChanged = !(resolution == storedResolution_);
    if (resolutionChanged) {
      set(kScreen, "dwScrWidth", static_cast<std::int32_t>(resolution.width));
      set(kScreen, "dwScrHeight", static_cast<std::int32_t>(resolution.height));
    }
  }
  // The rate is written when the player chose one or a new size needs its own.
  if (!refreshRates_.empty() && (resolutionChanged || chosenRefreshHz_ != storedRefreshHz_)) {
    const std::uint32_t hz = Selected(refreshRates_, slots_[slot::kRefreshRate]);
    if (hz != storedRefreshHz_) set(kScreen, "uScrRefreshHz", static_cast<std::int32_t>(hz));
  }
  if (slotChanged(slot::kMode)) {
    set(kScreen, "bScrWindowed", slots_[slot::kMode] != 2 ? 1 : 0);
    set(kScreen, "bScrWndFullSize", slots_[slot::kMode] == 1 ? 1 : 0);
  }

  for (const OptionTableRow& row : kOptionTable) {
    if (slotChanged(row.slot)) set(row.section, row.key, slots_[row.slot]);
  }
  if (slotChanged(slot::kKillStreakMute)) {
    set(kGraphic, "bPKComboSound", slots_[slot::kKillStreakMute] == 0 ? 1 : 0);
  }
  // A scale the choices do not know shows as Auto; it stays in the file until
  // the player picks a size.
  if (slotChanged(slot::kUiSize)) {
    set(kGraphic, "nUIScale", UiScaleFromIndex(slots_[slot::kUiSize]));
  }
  for (size_t i = 0; i < kVolumeKeys.size(); ++i) {
    const int volumeSlot = slot::kFirstVolume + static_cast<int>(i);
    if (slotChanged(volumeSlot)) {
      set(kSound, kVolumeKeys[i],
          VolumeToStored(slots_[volumeSlot], loaded_[volumeSlot], storedVolumes_[i]));
    }
  }

  if (changed && !document_.Save()) {
    ShowError("Cannot write " + std::string(kOptionFileName) + ".");
    return false;
  }
  WritePerf();
  if (!SaveAccountOptions()) {
    ShowWarning(
        "Some account settings (Game Play, names, HP gauge, tips) could not be saved. Close the "
        "game and try again.");
  }
  if (view_) view_->CloseWithOk();
  return true;
}

void OptionModel::WritePerf() const {
  if (perfPath_.empty()) return;
  // The game reads these as it starts; a failed write only loses the change.
  const auto write = [this](const char* key, std::uint32_t value) {
    WritePrivateProfileString(kPerfSection, key, std::to_string(value), perfPath_);
  };
  if (slots_[slot::kMaxFps] != loaded_[slot::kMaxFps]) write("MaxFps", EffectiveMaxFps());
  if (slots_[slot::kTheirEffects] != loaded_[slot::kTheirEffects]) {
    write("FullDetailPlayers", FullDetailPlayersFromIndex(slots_[slot::kTheirEffects]));
  }
  if (slots_[slot::kPlayersShown] != loaded_[slot::kPlayersShown]) {
    write("MaxPlayersDrawn", MaxPlayersDrawnFromIndex(slots_[slot::kPlayersShown]));
  }
  if (slots_[slot::kRender] != loaded_[slot::kRender]) {
    write("HardwareVP", slots_[slot::kRender] == 0 ? 1u : 0u);
  }
}

std::string OptionModel::GetPlayInfoFolder() const {
  std::string documents;
  if (!documentsFolder_(&documents) || documents.empty()) return {};
  return platform::NativePath(documents, "\\Logs\\PlayInfo\\");
}

bool OptionModel::LoadAccountOptions() {
  accountSettingsAvailable_ = false;
  for (const AccountKeyRow& row : kAccountKeys) slots_[row.slot] = row.defaultValue;

  AccountFileList found = FindAccountFiles(GetPlayInfoFolder());
  accountFiles_ = std::move(found.paths);
  if (found.newest.empty()) return false;
  std::string text;
  if (!platform::ReadFileHead(found.newest, kAccountFileReadLimit, &text, nullptr)) {
    return false;
  }
  accountSettingsAvailable_ = true;
  for (const AccountKeyRow& row : kAccountKeys) {
    const std::int64_t position = FindAccountValue(text, row.key);
    if (position >= 0) slots_[row.slot] = AccountValueIsSet(text, position) ? 1 : 0;
  }
  return true;
}

bool OptionModel::SaveAccountOptions() {
  // With no account value changed there is nothing to save, so a file the
  // running game holds is no failure.
  const bool anyChanged = std::any_of(
      kAccountKeys.begin(), kAccountKeys.end(),
      [this](const AccountKeyRow& row) { return slots_[row.slot] != loaded_[row.slot]; });
  if (!anyChanged) return true;
  bool allSaved = true;
  for (const std::string& path : accountFiles_) {
    std::string text;
    std::uint64_t size = 0;
    if (!platform::ReadFileHead(path, kAccountFileReadLimit, &text, &size)) {
      allSaved = false;
      continue;
    }
    bool changed = false;
    for (const AccountKeyRow& row : kAccountKeys) {
      if (slots_[row.slot] != loaded_[row.slot]) {
        changed = ReplaceAccountValue(&text, row.key, slots_[row.slot]) || changed;
      }
    }
    if (!changed) continue;
    // Only the head of a larger file was read: writing it back would cut the
    // file, so it is left as it is and counted as not saved.
    if (size > kAccountFileReadLimit || !platform::ReplaceFileContents(path, text)) {
      allSaved = false;
    }
  }
  return allSaved;
}

void OptionModel::ShowWarning(const std::string& text) const {
  ShowBox({text, kBoxTitle, platform::MessageBoxButtons::kOk, platform::MessageBoxIcon::kWarning});
}

void OptionModel::ShowError(const std::string& text) const {
  ShowBox({text, kBoxTitle, platform::MessageBoxButtons::kOk, platform::MessageBoxIcon::kError});
}

void OptionModel::ShowBox(const platform::MessageBoxRequest& request) const {
  if (view_) {
    view_->ShowMessage(request);
  } else {
    platform::ShowMessageBox(request);
  }
}

}  // namespace miren
