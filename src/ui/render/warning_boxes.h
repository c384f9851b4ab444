// The window's way with a reader's warnings: each becomes a box, captioned
// kWarningCaption, that waits for the player.
#pragma once

#include "common/warning_sink.h"

namespace miren {

WarningSink WarningBoxes();

}  // namespace miren
