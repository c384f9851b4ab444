// Writes the example release that ./scripts/demo publishes and serves.
#include <chrono>
#include <iostream>
#include <string>

#include "tools/demo/demo_release.h"

// Exits with 2 for a wrong number of arguments, 1 when a file cannot be written and 0 on success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: demo-release RELEASE_DIR ART_DIR WEB_DIR\n";
    return 2;
  }
  const miren::tools::DemoLayout layout{argv[1], argv[2], argv[3]};
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Announced before the work starts; std::endl flushes, so the line shows while the files are
  // being made.
  std::cout << "demo release: writing game files into " << layout.release << ", image art into "
            << layout.art << ", web documents into " << layout.web << std::endl;
  miren::tools::DemoSummary summary;
  std::string error;
  // The club war starts 95 minutes after this run, counted from the clock value read above.
  if (!miren::tools::WriteDemoRelease(layout, now, 95, &summary, &error)) {
    std::cerr << "demo-release: " << error << "\n";
    return 1;
  }
  std::cout << "demo release: " << summary.files << " files, " << summary.bytes << " bytes\n";
  return 0;
}
