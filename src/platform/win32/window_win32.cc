// This build has no window of its own yet: the modes that need one say so
// and end, while the headless modes work as everywhere.
#include "platform/window.h"

namespace miren::platform {
namespace {

constexpr char kNoWindow[] = "no window on this build yet";

}  // namespace

std::unique_ptr<Window> OpenWindow(WindowHandler&, const WindowOptions&, std::string* error) {
  if (error != nullptr) *error = kNoWindow;
  return nullptr;
}

std::unique_ptr<Window> OpenWindowOrOffscreen(WindowHandler&, const WindowOptions&,
                                              std::string* error) {
  if (error != nullptr) *error = kNoWindow;
  return nullptr;
}

}  // namespace miren::platform
