#include <windows.h>

#include "platform/display_modes.h"

namespace miren::platform {
namespace {

class Win32DisplayModes : public DisplayModeSource {
 public:
  std::vector<DisplayMode> ListModes() const override {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i) {
      if (mode.dmPelsWidth == 0 || mode.dmPelsHeight == 0) continue;
      modes.push_back(
          {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency});
    }
    return modes;
  }
};

}  // namespace

std::unique_ptr<DisplayModeSource> CreateSystemDisplayModes() {
  return std::make_unique<Win32DisplayModes>();
}

}  // namespace miren::platform
