// A private X display for tests that open real windows: an Xvfb server on a
// display number it picks itself, optionally with a window manager, stopped
// by the destructor. Also the test's pointer, keyboard and screen on it,
// through xdotool and ImageMagick's import.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "tests/support/background_process.h"

namespace miren::testing {

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Starts Xvfb with one 1920 x 1080 screen (and openbox when asked); false
  // and the reason when it cannot.
  bool Start(bool withWindowManager, std::string* error);

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // Runs xdotool with these arguments on this display; true when it succeeded.
  bool XdoTool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
  // The id of the visible window whose name holds `title`, or "" when none
  // appears within the time.
  std::string WaitForWindow(const std::string& title, int timeoutSeconds = 20) const;
  // Its position and size on the screen.
  bool WindowGeometry(const std::string& windowId, platform::Rect* bounds) const;
  // Moves the pointer to a screen point and clicks the left button there.
  bool ClickAt(platform::Point screenPoint) const;

  // The whole screen as a straight-alpha bitmap, also saved to `pngPath`
  // when it is not empty.
  platform::Bitmap Screenshot(const std::string& pngPath = "") const;

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::unique_ptr<BackgroundProcess> windowManager_;
  std::string name_;
};

}  // namespace miren::testing
