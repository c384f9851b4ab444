// Writes the launcher's icon file for the program's resources: the window's
// monogram on the default accent, at 64, 32 and 16 pixels.
// Usage: launcher_icon OUTPUT.ico
#include <cstdio>

#include "config/launcher_settings.h"
#include "platform/files.h"
#include "platform/graphics_session.h"
#include "ui/main/icon_file.h"
#include "ui/main/window_icon.h"
#include "ui/render/toolkit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: launcher_icon OUTPUT.ico\n", stderr);
    return 2;
  }
  const miren::platform::GraphicsSession graphics;
  const miren::platform::Bitmap large =
      miren::MakeWindowIcon(miren::kDefaultAccent, miren::kDefaultGameTitle);
  const miren::platform::Bitmap medium = miren::HalfSize(large);
  const std::string bytes = miren::IconFileBytes({large, medium, miren::HalfSize(medium)});
  if (bytes.empty() || !miren::platform::WriteWholeFile(argv[1], bytes)) {
    std::fprintf(stderr, "launcher_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
