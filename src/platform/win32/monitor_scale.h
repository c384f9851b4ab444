// The scale of a monitor as Windows reports it to a per-monitor aware
// program, and its work area; for the Win32 window (a monitor handle is a
// pointer, so no system header is needed here).
#pragma once

#include "platform/geometry.h"

namespace miren::platform {

// The monitor's DPI divided by 96: the per-monitor value where the system
// has it (Windows 8.1 and later), else the system's one. 1 on failure.
float MonitorScale(void* monitor);

// The monitor's work area in physical pixels; empty on failure.
Rect MonitorWorkArea(void* monitor);

}  // namespace miren::platform
