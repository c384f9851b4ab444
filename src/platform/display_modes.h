// The video modes of the primary display, for the game's resolution and
// refresh-rate choices. Behind an interface so that tests can give a fixed
// list; a machine without a display has no modes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace miren::platform {

struct DisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Storage bits per pixel, as the game counts them: 32 for 8-bit colour
  // channels with or without alpha.
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t frequency = 0;  // Hz; 0 or 1 when the system does not know it

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class DisplayModeSource {
 public:
  virtual ~DisplayModeSource() = default;
  // Asks the system afresh on every call, in the system's own order.
  virtual std::vector<DisplayMode> ListModes() const = 0;
};

// A source that always gives the same modes (tests, or a fixed setup).
class FixedDisplayModes : public DisplayModeSource {
 public:
  explicit FixedDisplayModes(std::vector<DisplayMode> modes) : modes_(std::move(modes)) {}
  std::vector<DisplayMode> ListModes() const override { return modes_; }

 private:
  std::vector<DisplayMode> modes_;
};

// The modes of this machine's primary display; none when no display can be
// opened.
std::unique_ptr<DisplayModeSource> CreateSystemDisplayModes();

}  // namespace miren::platform
