// Runs the options dialog in a window of its own, modal over the main
// window: the dialog's state and painting joined to the window interface.
#pragma once

#include <string>

#include "platform/display_modes.h"
#include "platform/geometry.h"
#include "platform/window.h"
#include "ui/options/option_dialog.h"
#include "ui/options/option_model.h"

namespace miren {

// Where the dialog's model looks besides the game folder.
struct OptionDialogSources {
  // Null: the modes of this machine's display.
  const platform::DisplayModeSource* displayModes = nullptr;
  // Empty: the user's own Documents folder.
  OptionModel::DocumentsFolderSource documentsFolder;
};

// Opens the dialog centred on `owner`, which takes no input meanwhile, for
// the game files in `baseFolder` (native, with its trailing separator), and
// returns when it closed: kOk after a save, kCancel otherwise (also when
// option.ini is missing, after its warning, or no window could be opened).
DialogResult RunOptionsDialog(platform::Window& owner, platform::Argb accent,
                              const std::string& baseFolder,
                              const OptionDialogSources& sources = {});

// The same for the game files beside the running executable (the main
// window's options button).
DialogResult RunOptionsDialog(platform::Window& owner, platform::Argb accent);

}  // namespace miren
