#include "platform/window.h"

namespace miren::platform {

std::unique_ptr<Window> OpenWindow(WindowHandler& handler, const WindowOptions& options,
                                   std::string* error) {
  (void)handler;
  (void)options;
  if (error != nullptr) *error = "the window layer is not built yet";
  return nullptr;
}

}  // namespace miren::platform
