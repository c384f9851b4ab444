// Start-up and shut-down of the graphics library for the lifetime of the
// process. Every mode holds one, headless or not, as the window build needs
// the library before any image is decoded or painted.
#pragma once

namespace miren::platform {

class GraphicsSession {
 public:
  GraphicsSession();
  ~GraphicsSession();
  GraphicsSession(const GraphicsSession&) = delete;
  GraphicsSession& operator=(const GraphicsSession&) = delete;
};

}  // namespace miren::platform
