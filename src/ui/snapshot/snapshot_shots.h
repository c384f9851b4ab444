// The fixed series of states snapshot mode puts the main window and the
// options dialog through, one picture each. The window's changes build on
// each other: a shot keeps what the shots before it set unless it changes it
// again.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/options/option_page.h"
#include "ui/render/window_state.h"

namespace miren {

// The schedule's server clock when no club-war data arrived:
// 2025-12-06 05:46:40 UTC.
inline constexpr std::int64_t kSnapshotServerNow = 1765000000000;
// The next war in the snapshot: 37 minutes 12 seconds after the server clock.
inline constexpr std::int64_t kSnapshotWarDelay = 2232000;

struct MainWindowShot {
  std::string_view name;  // file name of the picture
  // Changes the state before the picture; `now` is the 64-bit tick.
  void (*prepare)(LauncherWindowState* state, std::uint64_t now);
};

// The nine pictures of the main window, in the order they are taken.
std::span<const MainWindowShot> MainWindowShots();

struct OptionsShot {
  std::string_view name;
  OptionPage page;
  // With the choice list of "Players shown" open and its second row hovered.
  bool openList;
};

// The five pictures of the options dialog, in order.
std::span<const OptionsShot> OptionsShots();

// The option slot whose list the last options picture shows open, and the
// hover code of that list's second row.
inline constexpr int kSnapshotListSlot = 9;
inline constexpr int kSnapshotListHoverCode = 2001;

}  // namespace miren
