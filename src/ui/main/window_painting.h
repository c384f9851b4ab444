// Hands the main window its painting: the paint cycle, the background cache
// and the speed meter, through the dialog's hooks.
#pragma once

#include "ui/main/launcher_dlg.h"

namespace miren {

void UseWindowPainting(LauncherDlgHooks* hooks);

}  // namespace miren
