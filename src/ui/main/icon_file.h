// The launcher's icon as a Windows icon file, for the program's resources:
// the same monogram the window shows, in several sizes.
#pragma once

#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace miren {

// The bytes of an icon file holding each image (each at most 256 pixels a
// side) as a 32-bit picture with its alpha channel; empty when an image is
// empty or too large.
std::string IconFileBytes(const std::vector<platform::Bitmap>& images);

}  // namespace miren
