#include "ui/main/window_painting.h"

#include "ui/render/paint_window.h"
#include "ui/render/speed_meter.h"

namespace miren {

void UseWindowPainting(LauncherDlgHooks* hooks) {
  hooks->paint = [](const LauncherWindowState& state, platform::Bitmap& frame,
                    const platform::Rect& area,
                    std::uint64_t tick) { PaintWindowArea(state, tick, &frame, area); };
  hooks->buildBackgroundCache = [](LauncherWindowState& state) { BuildBackgroundCache(&state); };
  hooks->updateSpeedMeter = [](LauncherWindowState& state, const PatchProgress& progress,
                               std::uint64_t tick) { UpdateSpeedMeter(&state, progress, tick); };
}

}  // namespace miren
