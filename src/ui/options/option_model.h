// The game's option files as the options dialog edits them: "option.ini"
// (screen, graphics, sound, interface), "perf.ini" (performance limits) and
// one "*.gameopt" file per account under the user's Documents folder.
//
// Load fills the 48 slots and keeps a copy of them; the dialog changes slots
// through SetOptionValue; Save writes what the slots say, and for the
// performance and account values only what changed since loading.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/ini_document.h"
#include "platform/display_modes.h"
#include "ui/options/option_slots.h"
#include "ui/options/options_view.h"

namespace miren {

struct Resolution {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend auto operator<=>(const Resolution&, const Resolution&) = default;
};

// The performance values as "perf.ini" held them at load.
struct PerfValues {
  std::uint32_t maxFps = 0;  // capped at 1000
  std::uint32_t fullDetailPlayers = 0;
  std::uint32_t maxPlayersDrawn = 0;
  std::uint32_t hardwareVertexProcessing = 0;
};

class OptionModel {
 public:
  // Gives the user's Documents folder, or false when there is none.
  using DocumentsFolderSource = std::function<bool(std::string*)>;

  // `baseFolder` is the game folder (native, with its trailing separator);
  // `displayModes` must outlive the model. The Documents folder is the
  // user's own unless a source is given.
  OptionModel(std::string baseFolder, const platform::DisplayModeSource& displayModes,
              DocumentsFolderSource documentsFolder = {});

  // The dialog showing the model, or null. Repaints, the closing and the
  // message boxes go through it.
  void SetView(OptionsView* view) { view_ = view; }

  // True when option.ini was read. Unless `quiet`, a missing file is
  // reported in a warning box.
  bool LoadOptions(bool quiet);

  // Stores a value with its side effects (refresh list, presets, Custom).
  void SetOptionValue(int slotNumber, std::int32_t value);

  // Recomputes the refresh list and the refresh slot for the resolution slot.
  void RebuildRefreshList();

  // The frame limit the Max FPS slot stands for; 0 is Unlimited.
  std::uint32_t EffectiveMaxFps() const;

  // The Save button. False, with the dialog left open, only when option.ini
  // cannot be written; otherwise the dialog is closed.
  bool SaveOptions();

  // True when the newest account file was read.
  bool LoadAccountOptions();
  // False when some account file could not be read or written.
  bool SaveAccountOptions();

  // Documents folder + "/Logs/PlayInfo/", or empty when there is none.
  std::string GetPlayInfoFolder() const;

  // 0 for a number that is no slot.
  std::int32_t Value(int slotNumber) const { return SlotOf(slots_, slotNumber); }
  std::int32_t LoadedValue(int slotNumber) const { return SlotOf(loaded_, slotNumber); }
  const OptionSlots& Values() const { return slots_; }

  // How many choices a choice item (slots 0 to 11) offers; 0 for any other
  // slot.
  int ChoiceCount(int slotNumber) const;

  const std::vector<Resolution>& Resolutions() const { return resolutions_; }
  const std::vector<std::uint32_t>& RefreshRates() const { return refreshRates_; }
  std::uint32_t ChosenRefreshHz() const { return chosenRefreshHz_; }

  // As read from the files, for the snapshot report.
  const std::array<std::int32_t, 4>& StoredVolumes() const { return storedVolumes_; }
  std::int32_t StoredUiScale() const { return storedUiScale_; }
  const PerfValues& StoredPerf() const { return storedPerf_; }

  const std::vector<std::string>& AccountFiles() const { return accountFiles_; }
  bool AccountSettingsAvailable() const { return accountSettingsAvailable_; }

  const std::string& PerfPath() const { return perfPath_; }

 private:
  static std::int32_t SlotOf(const OptionSlots& slots, int slotNumber) {
    return slotNumber >= 0 && slotNumber < kOptionSlotCount ? slots[slotNumber] : 0;
  }
  void BuildResolutionList(Resolution stored);
  void ReadPerf();
  void WritePerf() const;
  void ShowWarning(const std::string& text) const;
  void ShowError(const std::string& text) const;
  // Through the dialog when there is one, so that it owns the box.
  void ShowBox(const platform::MessageBoxRequest& request) const;

  std::string baseFolder_;
  const platform::DisplayModeSource& displayModes_;
  DocumentsFolderSource documentsFolder_;
  OptionsView* view_ = nullptr;

  OptionSlots slots_{};
  OptionSlots loaded_{};
  CIniDocument document_;
  std::string perfPath_;
  std::vector<Resolution> resolutions_;
  std::vector<std::uint32_t> refreshRates_;
  std::uint32_t chosenRefreshHz_ = 60;
  // As option.ini held them, so a save changes them only when the player did.
  Resolution storedResolution_;
  std::uint32_t storedRefreshHz_ = 60;
  std::array<std::int32_t, 4> storedVolumes_{};
  std::int32_t storedUiScale_ = 0;
  PerfValues storedPerf_;
  std::vector<std::string> accountFiles_;
  bool accountSettingsAvailable_ = false;
};

}  // namespace miren
