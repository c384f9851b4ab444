// The system's part of desktop.h: handing a checked URL or path to the
// desktop. The checks and the test's opener are the same on every target
// (desktop.cc).
#pragma once

#include <string>

namespace miren::platform {

// Starts `testOpener` with `target` as its one argument, or the desktop's
// own opener when `testOpener` is empty. Does not wait for it.
bool StartDesktopOpener(const std::string& target, const std::string& testOpener);

}  // namespace miren::platform
