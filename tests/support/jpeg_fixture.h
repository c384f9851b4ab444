// JPEG images for decoder tests, made by an encoder of the target's own
// (libjpeg on Linux, GDI+ on Windows), so no fixture file has to be kept.
#pragma once

#include <string>

#include "platform/geometry.h"

namespace miren::testing {

// A w x h JPEG at high quality: the top half in one colour, the bottom half
// in the other (alpha ignored).
std::string MakeJpeg(int w, int h, platform::Argb top, platform::Argb bottom);

}  // namespace miren::testing
