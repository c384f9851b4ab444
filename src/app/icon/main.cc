// Writes the launcher's icon file for the program's resources: the window's
// monogram for the product's name and accent (build settings), drawn at
// every size Windows asks an icon for, from the small title-bar one to the
// large one of Explorer's views.
// Usage: launcher_icon OUTPUT.ico
#include <cstdio>

#include "common/build_settings.h"
#include "platform/files.h"
#include "platform/graphics_session.h"
#include "ui/main/icon_file.h"
#include "ui/main/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: launcher_icon OUTPUT.ico\n", stderr);
    return 2;
  }
  const miren::platform::GraphicsSession graphics;
  std::vector<miren::platform::Bitmap> images;
  for (int size : {256, 64, 48, 40, 32, 24, 20, 16}) {
    images.push_back(miren::MakeWindowIcon(miren::build_settings::kProductAccent,
                                           miren::build_settings::kProductName, size));
  }
  const std::string bytes = miren::IconFileBytes(images);
  if (bytes.empty() || !miren::platform::WriteWholeFile(argv[1], bytes)) {
    std::fprintf(stderr, "launcher_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
